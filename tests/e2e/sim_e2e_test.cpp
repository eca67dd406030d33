// zuvsim as a program: its help and usage errors, the frame log only when asked, and line
// noise before the console comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

TEST(Simulator, HelpOnStandardOutput) {
    Captured help = run_capture({zuvsim_path(), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zuvsim [--type zuv|jex]", 0), 0u) << help.out;
    Captured bad = run_capture({zuvsim_path(), "--no-such-option"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");  // the usage of a mistake goes to standard error
}

// A mistake is named on a line of its own, then the usage follows.
TEST(Simulator, UsageErrorSaysWhyFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"--type", "foo"}, "zuvsim: unknown device type foo (zuv or jex)"},
        {{"--no-such-option"}, "zuvsim: unknown option --no-such-option"},
        {{"--type", "jex", "-x"}, "zuvsim: unknown option -x"},
        {{"--late"}, "zuvsim: --late needs a value"},
        {{"--silent", "--log"}, "zuvsim: --log needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> argv = {zuvsim_path()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Captured r = run_capture(argv);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.why + "\nUsage: zuvsim [--type zuv|jex]", 0), 0u) << r.err;
    }
}

// zuvsim as started by hand, its standard output and error into one file; stopped with
// SIGTERM when it goes out of scope.
struct HandStarted {
    std::string dir = temp_dir(), link = dir + "/tty", out = dir + "/out";
    pid_t pid = -1;
    explicit HandStarted(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {zuvsim_path(), "--link", link};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = fork();
        if (pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> a;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            execv(a[0], a.data());
            _exit(127);
        }
    }
    ~HandStarted() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool wait_link() const {
        struct stat st {};
        for (long deadline = now_ms() + 5000; now_ms() < deadline;) {
            if (lstat(link.c_str(), &st) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::string output() const {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Started by hand beside the console, zuvsim says where it is and nothing more; the frame
// log goes where --log says, "-" being standard error.
TEST(Simulator, FrameLogOnlyWhenAsked) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "--log -" : "no --log");
        HandStarted sim(asked ? std::vector<std::string>{"--log", "-"}
                              : std::vector<std::string>{});
        ASSERT_TRUE(sim.wait_link());
        Captured show = run_capture({zuvcfg_path(), "--port", sim.link, "--show", "--no-backup"});
        EXPECT_EQ(show.status, 0) << show.err;
        sim.stop();
        std::string out = sim.output();
        EXPECT_EQ(out.rfind("zuvsim: ZUV module on /dev/pts/", 0), 0u) << out;
        bool one_line = out.find('\n') == out.size() - 1;
        EXPECT_EQ(one_line, !asked) << out;
        EXPECT_EQ(out.find("\nrx ") != std::string::npos, asked) << out;
        EXPECT_EQ(out.find("\ntx ") != std::string::npos, asked) << out;
    }
}

TEST(Simulator, LineNoiseBeforeTheConsole) {
    SimProcess sim;
    int fd = open(sim.link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const unsigned char noise[] = {0xFF, 0x00, 0x2A, 0x2A};
    ASSERT_EQ(write(fd, noise, sizeof noise), 4);
    close(fd);
    Terminal t({zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent", "1"});
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 5000)) << t.screen_text();
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.screen_text();
}

}  // namespace
}  // namespace e2e
