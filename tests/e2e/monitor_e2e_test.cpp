// zuvcfg --monitor against zuvsim: run with pipes, no terminal, as a logger runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "link/framing.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// zuvcfg with standard input, output and error on pipes.
class MonitorRun {
  public:
    // Forks and runs zuvcfg on three pipes, keeping the parent's ends for the other methods.
    explicit MonitorRun(const std::vector<std::string>& args) {
        int in[2], to_out[2], to_err[2];
        // Close-on-exec drops every original pipe end when zuvcfg starts, while the dup2 copies on
        // 0, 1 and 2 stay open. Without it the child would hold a write end of its own standard
        // input, and close_stdin() could never give it end of input.
        if (pipe2(in, O_CLOEXEC) || pipe2(to_out, O_CLOEXEC) || pipe2(to_err, O_CLOEXEC)) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(to_out[1], 1);
            dup2(to_err[1], 2);
            std::vector<std::string> argv = {zuvcfg_path()};
            argv.insert(argv.end(), args.begin(), args.end());
            std::vector<char*> a;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            execv(a[0], a.data());
            _exit(127);
        }
        // The parent gives up the child's ends, so that the child's exit shows as end of file on
        // out_ and err_.
        close(in[0]);
        close(to_out[1]);
        close(to_err[1]);
        stdin_ = in[1];
        out_ = to_out[0];
        err_ = to_err[0];
    }
    ~MonitorRun() {
        close_stdin();
        // A set status_ means wait_exit() has already reaped the child; its pid may then belong to
        // another process and must not be killed.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }
    void close_stdin() {
        if (stdin_ >= 0) close(stdin_);
        stdin_ = -1;
    }
    // Takes output until n lines have come or ms have passed.
    bool wait_lines(std::size_t n, int ms = 5000) {
        long deadline = now_ms() + ms;
        // The time left is worked out anew for each pump, so a trickle of output does not extend
        // the wait.
        while (lines().size() < n && pump(static_cast<int>(deadline - now_ms()))) {
        }
        return lines().size() >= n;
    }
    // The exit status, 128 plus the signal number for a child killed by a signal (SIGINT: 130), or
    // nullopt when ms run out. Pumping between the checks keeps a full pipe from blocking the
    // child before it can exit.
    std::optional<int> wait_exit(int ms = 5000) {
        long deadline = now_ms() + ms;
        while (!status_ && now_ms() < deadline) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            else
                pump(20);
        }
        // What the child wrote just before it ended may still be in the pipes; it is taken here so
        // that out and err are complete for the caller.
        while (status_ && pump(0)) {
        }
        return status_;
    }
    // Finished lines only: "ab\ncd" gives "ab", and "cd" waits for its line feed.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        for (std::size_t a = 0, b; (b = out.find('\n', a)) != std::string::npos; a = b + 1)
            v.push_back(out.substr(a, b - a));
        return v;
    }
    pid_t pid() const { return pid_; }
    std::string out, err;

  private:
    // false once the time is up or both pipes are at their end.
    bool pump(int ms) {
        pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(p, 2, std::max(0, ms)) <= 0) return false;
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            char buf[4096];
            // A hangup can come with bytes still unread, so it is read like ordinary input; at the
            // end read gives 0 and nothing is appended.
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            any = any || n > 0;
        }
        return any;
    }
    pid_t pid_ = -1;
    int stdin_ = -1, out_ = -1, err_ = -1;
    std::optional<int> status_;
};

// The stamp of a line, taken apart; 0 when it is not a stamp of the form
// 2026-12-23T18:40:01.123Z followed by one space.
long long stamp_ms(const std::string& line) {
    std::tm t{};
    int ms = 0;
    // The stamp fills places 0 to 23 and the space is at 24, hence at least 25 characters.
    if (line.size() < 25 || line[10] != 'T' || line[19] != '.' || line.substr(23, 2) != "Z ")
        return 0;
    if (sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d", &t.tm_year, &t.tm_mon, &t.tm_mday,
               &t.tm_hour, &t.tm_min, &t.tm_sec, &ms) != 7)
        return 0;
    // tm counts years from 1900 and months from 0: 2026-12 becomes 126 and 11. timegm then takes
    // the fields as UTC, whatever the local time zone.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return static_cast<long long>(timegm(&t)) * 1000 + ms;
}

bool chatter_line(const std::string& line) {
    // The stamp check must come first: it proves the line has 25 characters, without which
    // substr(25) could throw.
    return stamp_ms(line) != 0 && line.substr(25) == "NOCALL>APZUV:!3859.11N/07629.12W>031/270";
}

long long utc_ms_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TEST(Monitor, StampedLinesUntilSignal) {
    for (int sig : {SIGINT, SIGTERM}) {
        SimProcess sim({"--chatter", "0.1"});
        MonitorRun run({"--monitor", "--port", sim.link()});
        ASSERT_TRUE(run.wait_lines(3)) << run.out << run.err;
        for (const auto& line : run.lines()) {
            EXPECT_TRUE(chatter_line(line)) << line;
            // A stamp in local time marked Z would be off by the zone's offset, far more than 5
            // seconds.
            EXPECT_LT(std::llabs(stamp_ms(line) - utc_ms_now()), 5000) << line;
        }
        kill(run.pid(), sig);
        // 0 shows that zuvcfg handled the signal and left by itself; being killed by it would give
        // 130 or 143.
        EXPECT_EQ(run.wait_exit(), 0) << run.err;
        EXPECT_TRUE(sim.received().empty()) << "the monitor sends nothing without --reset";
    }
}

TEST(Monitor, EndOfInputEnds) {
    SimProcess sim({"--chatter", "0.1"});
    MonitorRun run({"--monitor", "--port", sim.link()});
    ASSERT_TRUE(run.wait_lines(1)) << run.err;
    // No signal is sent here, so the end of standard input alone must bring the exit.
    run.close_stdin();
    EXPECT_EQ(run.wait_exit(), 0) << run.err;
}

// A device in command mode is quiet; --reset sends it one reset frame and it talks again.
TEST(Monitor, ResetBringsTheDeviceOutOfCommandMode) {
    SimProcess sim({"--chatter", "0.1"});
    {
        int fd = open(sim.link().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        auto frame = zuv::frame_of(zuv::kAttentionMessage.bytes);
        ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        // The simulator must have taken the frame before the monitor starts, or chatter could
        // still reach the quiet run.
        ASSERT_TRUE(sim.wait_frames(1));
        close(fd);
    }
    MonitorRun quiet({"--monitor", "--port", sim.link()});
    // Here the timeout is the expected result: no full line within 600 ms.
    EXPECT_FALSE(quiet.wait_lines(1, 600)) << quiet.out;
    kill(quiet.pid(), SIGINT);
    ASSERT_EQ(quiet.wait_exit(), 0);

    MonitorRun run({"--monitor", "--reset", "--port", sim.link()});
    ASSERT_TRUE(run.wait_lines(2)) << run.err;
    EXPECT_TRUE(chatter_line(run.lines()[1])) << run.out;
    kill(run.pid(), SIGINT);
    EXPECT_EQ(run.wait_exit(), 0);
    auto rx = sim.received();
    // The first frame is the attention message written above, the second the reset; the quiet run
    // in between added none.
    ASSERT_EQ(rx.size(), 2u);
    EXPECT_EQ(rx[1].name, "reset message");
    EXPECT_EQ(rx[1].hex, "FF 00 52 45 53 45 54 7D 2A 2A");
}

TEST(Monitor, PortThatCannotOpenAndDeviceGone) {
    MonitorRun none({"--monitor", "--port", "/nonexistent/tty"});
    EXPECT_EQ(none.wait_exit(), 1);
    EXPECT_NE(none.err.find("cannot open /nonexistent/tty: No such file or directory"),
              std::string::npos)
        << none.err;
    EXPECT_TRUE(none.out.empty());

    SimProcess sim({"--chatter", "0.1"});
    MonitorRun run({"--monitor", "--port", sim.link()});
    ASSERT_TRUE(run.wait_lines(1)) << run.err;
    sim.stop();
    // Losing the device gives 1, unlike the 0 of a signal or end of input.
    EXPECT_EQ(run.wait_exit(), 1);
    EXPECT_NE(run.err.find("the device is gone"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace e2e
