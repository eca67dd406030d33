// --save, --show and --diff against zuvsim, run as the operator runs them: no terminal,
// results on standard output, the rest on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

Captured zuvcfg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, {"LC_ALL=C.UTF-8"});
}

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileModes, SaveShowAndDiffAgainstTheDevice) {
    SimProcess sim;
    std::string dir = temp_dir();
    Captured saved = zuvcfg({"--port", sim.link(), "--save", "-"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("\nMODE ZUV\nMYC NOCALL\nVIA\nPTT 0\nMYS //\nTXD 21\nPER 1\n"),
              std::string::npos)
        << saved.out;
    EXPECT_NE(saved.err.find("warning: MYC NOCALL"), std::string::npos);

    // into a folder: named by call sign and time, and the same text
    Captured into = zuvcfg({"--port", sim.link(), "--save", dir});
    ASSERT_EQ(into.status, 0) << into.err;
    std::string path = into.out.substr(0, into.out.size() - 1);
    EXPECT_EQ(path.rfind(dir + "/NOCALL-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 5), "Z.cfg");
    std::string text = read_file(path);
    EXPECT_EQ(text.substr(text.find("MODE")), saved.out.substr(saved.out.find("MODE")));

    Captured same = zuvcfg({"--port", sim.link(), "--diff", path});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");
    std::string changed = write_file(dir, "c.cfg", "MODE ZUV\nMYC n0abc-7\nB 30\nBT caf\xC3\xA9\n");
    Captured differ = zuvcfg({"--port", sim.link(), "--diff", changed});
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out, changed + ":2: MYC N0ABC-7\ndevice: MYC NOCALL\n" + changed +
                              ":3: B 30\ndevice: B 0\n" + changed +
                              ":4: BT caf\xC3\xA9\ndevice: BT \n");

    Captured shown = zuvcfg({"--port", sim.link(), "--show"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("  \xE2\x94\x9C- POSition [n]*\"PER\"           60"),
              std::string::npos)
        << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
    Captured ascii = run_capture({zuvcfg_path(), "--port", sim.link(), "--show"}, {"LC_ALL=C"});
    EXPECT_NE(ascii.out.find("  +- POSition"), std::string::npos) << ascii.out;
}

TEST(FileModes, NoDeviceBadFilesAndUsage) {
    std::string dir = temp_dir();
    std::string good = write_file(dir, "g.cfg", "MODE ZUV\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    const Case cases[] = {
        {"save, no device",
         {"--port", "/nonexistent/p", "--save", dir + "/x.cfg"},
         1,
         "zuvcfg: no device answered"},
        {"show, no device", {"--port", "/nonexistent/p", "--show"}, 1, "no device answered"},
        {"diff, no device", {"--port", "/nonexistent/p", "--diff", good}, 2, "no device answered"},
        {"diff, a bad file",
         {"--port", "/nonexistent/p", "--diff", write_file(dir, "b.cfg", "MODE ZUV\nB 300\n")},
         2,
         "b.cfg:2: \"B 300\": the console would clamp"},
        {"load, a bad file",
         {"--load", write_file(dir, "p.cfg", "MODE ZUV\nPERM\n")},
         2,
         "p.cfg:2: \"PERM\": PERM is a module or console command"},
        {"load, a folder", {"--load", dir}, 2, "is a folder"},
        {"two modes", {"--show", "--save", "x"}, 2, "--show and --save cannot go together"},
        {"two ports", {"--port", "a", "--port", "b", "--show"}, 2, "--show takes one --port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Captured r = zuvcfg(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    std::ifstream none(dir + "/x.cfg");
    EXPECT_FALSE(none.good()) << "no file is made when no device answered";
}

}  // namespace
}  // namespace e2e
