// The pseudo-terminal harness itself: what one program holds of another's terminal, typing
// into a program that does not read, and a program under wine's console.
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

// Keys typed under wine reach the program one read at a time: dd ends after three reads.
TEST(Harness, UnderWineEachKeyIsAReadOfItsOwn) {
    Terminal t({"/bin/sh", "-c", "stty raw -echo && exec dd bs=64 count=3 of=/dev/null"});
    ASSERT_TRUE(t.wait_until([&] { return comm(t.pid()) == "dd"; }));
    t.under_wine(20);
    ASSERT_TRUE(t.send("abc"));
    ASSERT_EQ(t.wait_exit(3000), 0) << t.output();
    EXPECT_NE(t.output().find("0+3 records in"), std::string::npos) << t.output();
}

// Wine's console writes foreground 7 as a reset and keeps the background it last sent: the
// screen under wine shows such a cell grey on that background, in whatever reads the reset
// comes.
TEST(Harness, UnderWineTheResetIsGreyOnTheBackgroundSent) {
    const std::string drawn = "\x1b[93m\x1b[44mA\x1b[mB\x1b[93mC";
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{13}}) {
        SCOPED_TRACE(cut);
        VtScreen wine;
        wine.read_reset_as_grey();
        wine.feed(drawn.substr(0, cut));
        wine.feed(drawn.substr(cut));
        EXPECT_EQ(wine.row(1).substr(0, 3), "ABC");
        EXPECT_EQ(wine.cell(1, 1).fg, 11);
        EXPECT_EQ(wine.cell(1, 2).fg, 7);
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(wine.cell(1, col).bg, 4) << col;
    }
}

}  // namespace
}  // namespace e2e
