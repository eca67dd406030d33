// --save, --show and --diff against zuvsim, run as the operator runs them: no terminal,
// results on standard output, the rest on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/support/random_device.h"

namespace e2e {
namespace {

Captured zuvcfg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, {"LC_ALL=C.UTF-8"});
}

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
    return e2e::write_file(dir + "/" + name, text);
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
                              ":4: BT caf\xC3\xA9\ndevice: BT\n");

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

// A zuvsim holding the EEPROM e.
struct HeldSim {
    explicit HeldSim(const sim::Eeprom& e)
        : path(write_file(temp_dir(), "held.ee", sim::to_text(e))), sim({"--eeprom", path}) {}
    std::string path;
    SimProcess sim;
};

std::string settings_lines(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// A device holding a delay between TXD steps and a byte no STR types: --diff names both, as
// --apply writes them, and once written both say the unit is up to date.
TEST(FileModes, DiffAndApplyAgree) {
    sim::Eeprom e = sim::default_eeprom(sim::Type::kZuv);
    e.image[zuv::img::kTxsync] = 1;
    e.image[zuv::img::kFilter] = 0x01;
    HeldSim held(e);
    std::string dir = temp_dir(), file = dir + "/d.cfg";
    Captured saved = zuvcfg({"--port", held.sim.link(), "--save", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.err.find("warning: STR: the device holds \\x01PRMC, "), std::string::npos)
        << saved.err;
    Captured before = zuvcfg({"--port", held.sim.link(), "--diff", file});
    EXPECT_EQ(before.status, 1) << before.err;
    EXPECT_NE(before.out.find(":10: TXD 0\ndevice: TXD 6 ms\n"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find(":14: STR ?PRMC\ndevice: STR \\x01PRMC\n"), std::string::npos)
        << before.out;
    Captured applied = zuvcfg({"--port", held.sim.link(), "--apply", file});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("done, written and confirmed"), std::string::npos);
    Captured after = zuvcfg({"--port", held.sim.link(), "--diff", file});
    EXPECT_EQ(after.status, 0) << after.out << after.err;
    EXPECT_EQ(after.out, "");
}

// Every mode that reads a file stops at 1 MiB, whatever the file.
TEST(FileModes, InputIsBounded) {
    for (const char* mode : {"--apply", "--diff", "--load"}) {
        SCOPED_TRACE(mode);
        auto start = std::chrono::steady_clock::now();
        Captured r = zuvcfg({"--port", "/nonexistent/p", mode, "/dev/zero"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("/dev/zero: more than 1 MiB; a configuration file holds at most 1 "
                             "MiB (1048576 bytes)"),
                  std::string::npos)
            << r.err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// The program's own files are read back whatever the port is called and whatever a
// comment holds; a --set over a file's line is what it is for and does not warn.
TEST(FileModes, SavedFilesOfAnyPortAreAppliedAndSetDoesNotWarn) {
    SimProcess sim;
    std::string dir = temp_dir();
    std::string port = dir + "/\xD1\x82\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB5\xD1\x80";  // трекер
    ASSERT_EQ(symlink(sim.link().c_str(), port.c_str()), 0);
    std::string file = dir + "/t.cfg";
    ASSERT_EQ(zuvcfg({"--port", port, "--save", file}).status, 0);
    std::string text = read_file(file);
    EXPECT_NE(text.find("(" + port + ")\n"), std::string::npos) << text;
    std::ofstream(file, std::ios::app) << "# Klub \xD0\x9A\xD0\xBB\xD1\x83\xD0\xB1 \xE2\x82\xAC\n";
    Captured r = zuvcfg({"--port", port, "--apply", file, "--set", "MYC N0ABC-3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("given again"), std::string::npos) << r.err;
    // a unit keeps its own call where the file gives none
    std::string club = write_file(dir, "club.cfg", "MODE ZUV\nB 200\nBT club beacon\n");
    Captured c = zuvcfg({"--port", port, "--apply", club});
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.err.find("placeholder"), std::string::npos) << c.err;
    // a port path's control bytes are escaped in every line that names it
    std::string odd = dir + "/p\x01\x1bq";
    ASSERT_EQ(symlink(sim.link().c_str(), odd.c_str()), 0);
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--show"}, std::vector<std::string>{"--apply", club}}) {
        SCOPED_TRACE(mode.front());
        std::vector<std::string> args{"--port", odd};
        args.insert(args.end(), mode.begin(), mode.end());
        Captured o = zuvcfg(args);
        std::string told = o.err + (mode.front() == "--apply" ? o.out : "");
        EXPECT_NE(told.find("p\\x01\\x1bq"), std::string::npos) << told;
        EXPECT_EQ(told.find_first_of("\x01\x1b"), std::string::npos) << told;
    }
}

// Random devices, values no command makes among them, through --save, --apply to a fresh
// unit and --diff: the file is taken whole and the fresh unit holds it.
TEST(FileModes, AnyDeviceThroughSaveApplyAndDiff) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        sim::Eeprom e = testing_support::random_eeprom(rng);
        SCOPED_TRACE(sim::to_text(e));
        bool jex = (e.image[zuv::img::kFlags] & zuv::kFlagJex) != 0;
        HeldSim held(e);
        HeldSim fresh(testing_support::fresh_beside(e, jex));
        std::string file = temp_dir() + "/r.cfg";
        Captured saved = zuvcfg({"--port", held.sim.link(), "--save", file});
        ASSERT_EQ(saved.status, 0) << saved.err;
        Captured applied = zuvcfg({"--port", fresh.sim.link(), "--apply", file});
        ASSERT_EQ(applied.status, 0) << read_file(file) << applied.err;
        Captured diff = zuvcfg({"--port", fresh.sim.link(), "--diff", file});
        EXPECT_EQ(diff.status, 0) << read_file(file) << diff.out;
        // the fresh unit now holds values a line gives exactly: saved again, the same lines
        Captured again = zuvcfg({"--port", fresh.sim.link(), "--save", "-"});
        EXPECT_EQ(settings_lines(again.out), settings_lines(read_file(file)));
        EXPECT_EQ(again.err.find(": the device holds"), std::string::npos) << again.err;
    }
}

}  // namespace
}  // namespace e2e
