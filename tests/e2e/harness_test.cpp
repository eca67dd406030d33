// The pseudo-terminal harness itself: what one program holds of another's terminal, and
// typing into a program that does not read.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/run_capture.h"

namespace e2e {
namespace {

std::string comm(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Where each of a process's descriptors leads.
std::vector<std::string> fd_targets(pid_t pid) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        out.push_back(std::filesystem::read_symlink(e.path(), ec).string());
    return out;
}

TEST(Harness, ASecondProgramHoldsNothingOfTheFirst) {
    std::vector<std::string> before = fd_targets(getpid());
    Terminal first({"/bin/sleep", "30"}, {}, 25, 80, Wiring::kStdinPipe);
    std::vector<std::string> firsts;  // the first one's master and the write end of its pipe
    for (const auto& target : fd_targets(getpid()))
        if (std::find(before.begin(), before.end(), target) == before.end())
            firsts.push_back(target);
    ASSERT_EQ(firsts.size(), 2u);
    Terminal second({"/bin/sleep", "30"});
    // Close-on-exec takes effect at the exec.
    ASSERT_TRUE(second.wait_until([&] { return comm(second.pid()) == "sleep"; }));
    std::vector<std::string> held = fd_targets(second.pid());
    ASSERT_FALSE(held.empty());
    for (const auto& target : held) {
        SCOPED_TRACE(target);
        EXPECT_EQ(target.find("ptmx"), std::string::npos);  // a master can only be another's
        EXPECT_EQ(std::find(firsts.begin(), firsts.end(), target), firsts.end());
    }
}

TEST(Harness, SendGivesUpWhenTheProgramDoesNotRead) {
    // In raw mode the terminal keeps what is typed until it is read, up to its buffer.
    Terminal t({"/bin/sh", "-c", "stty raw -echo && exec sleep 30"});
    ASSERT_TRUE(t.wait_until([&] { return comm(t.pid()) == "sleep"; }));
    long start = now_ms();
    EXPECT_FALSE(t.send(std::string(1 << 20, 'x'), 300));
    EXPECT_LT(now_ms() - start, 3000);
}

// Every program the tests start keeps its automatic backups in the run's folder, not in
// the home of whoever runs the tests; a test's own variable still wins.
TEST(Harness, ProgramsGetTheStateFolderOfTheRun) {
    const std::string mine = "XDG_STATE_HOME=" + test_state_home() + "\n";
    ASSERT_EQ(mine.rfind("XDG_STATE_HOME=/tmp/zuvstate.", 0), 0u);
    EXPECT_NE(run_capture({"/usr/bin/env"}).out.find(mine), std::string::npos);
    EXPECT_NE(run_capture({"/usr/bin/env"}, {"XDG_STATE_HOME=/x"}).out.find("XDG_STATE_HOME=/x\n"),
              std::string::npos);
    Terminal t({"/usr/bin/env"});
    ASSERT_TRUE(t.wait_exit(5000));
    EXPECT_NE(t.output().find("XDG_STATE_HOME=" + test_state_home() + "\r\n"), std::string::npos)
        << t.output();
}

}  // namespace
}  // namespace e2e
