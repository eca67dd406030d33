// zuvcfg's standard streams: output that cannot be written, descriptors closed at start,
// the trace of every mode, and --monitor under a fast stream of bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// zuvcfg with each standard descriptor a pipe of the test, or as set: a path opened in its
// place, or "" for closed.
class Spawned {
  public:
    Spawned(const std::vector<std::string>& args, const std::map<int, std::string>& set = {}) {
        int pipes[3][2];
        for (auto& p : pipes)
            if (pipe2(p, O_CLOEXEC) != 0) return;
        std::string state = test_state_home();
        pid_ = fork();
        if (pid_ == 0) child(args, set, pipes, state);
        for (int fd = 0; fd < 3; ++fd) {
            close(pipes[fd][fd == 0 ? 0 : 1]);
            ends_[fd] = pipes[fd][fd == 0 ? 1 : 0];
        }
    }
    ~Spawned() {
        close_stdin();
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close_reader(1);
        close_reader(2);
    }
    void close_stdin() {
        if (ends_[0] >= 0) close(ends_[0]);
        ends_[0] = -1;
    }
    // The reader of standard output goes away.
    void close_reader(int fd) {
        if (ends_[fd] >= 0) close(ends_[fd]);
        ends_[fd] = -1;
    }
    bool wait_for(const std::string& text, const std::string& in, int ms = 5000) {
        long deadline = now_ms() + ms;
        while (in.find(text) == std::string::npos && now_ms() < deadline)
            pump(static_cast<int>(deadline - now_ms()));
        return in.find(text) != std::string::npos;
    }
    std::optional<int> wait_exit(int ms = 10000) {
        long deadline = now_ms() + ms;
        while (!status_ && now_ms() < deadline) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            else
                pump(20);
        }
        while (status_ && pump(0)) {
        }
        return status_;
    }
    // Takes what standard output and error have; false when nothing came in ms.
    bool pump(int ms) {
        pollfd p[2] = {{ends_[1], POLLIN, 0}, {ends_[2], POLLIN, 0}};
        if (poll(p, 2, std::max(0, ms)) <= 0) return false;
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            char buf[65536];
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            any = any || n > 0;
        }
        return any;
    }
    pid_t pid() const { return pid_; }
    std::string out, err;

  private:
    [[noreturn]] static void child(const std::vector<std::string>& args,
                                   const std::map<int, std::string>& set, int pipes[3][2],
                                   const std::string& state) {
        for (int fd = 0; fd < 3; ++fd) dup2(pipes[fd][fd == 0 ? 0 : 1], fd);
        for (const auto& [fd, path] : set) {
            close(fd);
            if (!path.empty() && open(path.c_str(), fd == 0 ? O_RDONLY : O_WRONLY) != fd)
                _exit(126);
        }
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    pid_t pid_ = -1;
    int ends_[3] = {-1, -1, -1};
    std::optional<int> status_;
};

// A line of the test's own: the master side held here, the slave path for zuvcfg, raw.
class Line {
  public:
    Line() {
        char name[256];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        path_ = name;
    }
    ~Line() {
        close(master_);
        close(slave_);
    }
    const std::string& path() const { return path_; }
    bool push(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // What zuvcfg wrote on the line within ms.
    std::string sent(int ms) {
        std::string got;
        long deadline = now_ms() + ms;
        for (long left = ms; left > 0; left = deadline - now_ms()) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

TEST(Streams, OutputThatCannotBeWrittenIsAnError) {
    SimProcess sim;
    std::string dir = temp_dir();
    std::string cfg = write_file(dir + "/b.cfg", "MODE ZUV\nB 30\n");
    const std::vector<std::string> modes[] = {
        {"--port", sim.link(), "--show"},
        {"--port", sim.link(), "--save", "-"},
        {"--port", sim.link(), "--diff", cfg},
        {"--port", sim.link(), "--apply", cfg},
        {"--backups"},  // lists the backup the --apply above made
        {"--help"},
        {"--version"},
    };
    for (const auto& args : modes) {
        SCOPED_TRACE(args.back());
        Spawned full(args, {{1, "/dev/full"}});
        EXPECT_EQ(full.wait_exit(), 2) << full.err;
        EXPECT_NE(full.err.find("zuvcfg: cannot write standard output: No space left on device\n"),
                  std::string::npos)
            << full.err;
    }
    // Standard error that fails has nowhere to tell it: the status says it.
    Spawned err_full({"--port", sim.link(), "--show"}, {{2, "/dev/full"}});
    EXPECT_EQ(err_full.wait_exit(), 2);
    EXPECT_NE(err_full.out.find("MYCall"), std::string::npos) << err_full.out;
}

TEST(Streams, MonitorOutputFullOrItsReaderGone) {
    SimProcess sim({"--chatter", "0.1"});
    Spawned full({"--monitor", "--port", sim.link()}, {{1, "/dev/full"}});
    EXPECT_EQ(full.wait_exit(), 2) << "a failed line ends the watch";
    EXPECT_NE(full.err.find("cannot write standard output: No space left on device"),
              std::string::npos)
        << full.err;
    EXPECT_EQ(full.err.find("cannot write"), full.err.rfind("cannot write")) << "told once";

    Spawned piped({"--monitor", "--port", sim.link()});
    ASSERT_TRUE(piped.wait_for("\n", piped.out)) << piped.err;
    piped.close_reader(1);
    EXPECT_EQ(piped.wait_exit(), 0) << piped.err;
    EXPECT_EQ(piped.err.find("cannot write"), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("monitoring"), std::string::npos) << piped.err;
}

// A descriptor closed at start is not given to the port: nothing meant for standard output
// or error goes onto the line.
TEST(Streams, ClosedStandardDescriptorsAreNotThePort) {
    for (int fd : {1, 2}) {
        SCOPED_TRACE(fd);
        Line line;
        Spawned run({"--monitor", "--port", line.path()}, {{fd, ""}});
        // the note of the start (standard error), then a line to print (standard output)
        if (fd == 1) {
            ASSERT_TRUE(run.wait_for("monitoring", run.err)) << run.err;
        }
        EXPECT_EQ(line.sent(300), "");
        ASSERT_TRUE(line.push("NOCALL>APZUV:hello\r\n"));
        if (fd == 2) {
            ASSERT_TRUE(run.wait_for("hello\n", run.out)) << run.out;
        }
        EXPECT_EQ(line.sent(500), "") << "the line carried what was meant for " << fd;
        kill(run.pid(), SIGINT);
        EXPECT_EQ(run.wait_exit(), 0);
    }
    // Standard input closed is an input at its end, not the port's bytes.
    Line line;
    Spawned run({"--monitor", "--port", line.path()}, {{0, ""}});
    EXPECT_EQ(run.wait_exit(3000), 0) << run.err;
}

bool has_frames(const std::string& trace, const std::string& port) {
    return trace.find(" " + port + " -> read request ") != std::string::npos &&
           trace.find(" " + port + " <- received ") != std::string::npos;
}

TEST(Streams, TraceInEveryMode) {
    SimProcess sim;
    std::string dir = temp_dir();
    std::string cfg = write_file(dir + "/p.cfg", "MODE ZUV\nPOS 120\n");
    const std::vector<std::string> modes[] = {
        {"--save", dir + "/s.cfg"}, {"--show"}, {"--diff", cfg}, {"--apply", cfg}};
    int n = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.front());
        std::string trace = dir + "/t" + std::to_string(++n);
        std::vector<std::string> args = {"--port", sim.link(), "--trace", trace};
        args.insert(args.end(), mode.begin(), mode.end());
        Spawned run(args);
        EXPECT_LE(run.wait_exit().value_or(-1), 1) << run.err;
        // --apply names a unit by its path, as its line does
        std::string port = mode.front() == "--apply" ? sim.link() : "COM1";
        EXPECT_TRUE(has_frames(read_file(trace), port)) << read_file(trace);

        // A trace that cannot be opened ends the mode before a byte is sent.
        std::size_t frames = sim.received().size();
        args[3] = dir + "/no/such/folder/t";
        Spawned bad(args);
        EXPECT_EQ(bad.wait_exit(), 2);
        EXPECT_NE(bad.err.find("cannot open " + args[3] + ": No such file or directory"),
                  std::string::npos)
            << bad.err;
        EXPECT_EQ(sim.received().size(), frames);
    }
}

// A trace that loses lines is told, with the status of trouble.
TEST(Streams, TraceThatCannotBeWritten) {
    SimProcess sim;
    Spawned run({"--port", sim.link(), "--show", "--trace", "/dev/full"});
    EXPECT_EQ(run.wait_exit(), 2);
    EXPECT_NE(run.err.find("zuvcfg: cannot write /dev/full: No space left on device\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("MYCall"), std::string::npos) << run.out;
}

// The units of one --apply share the trace; each frame names its port, and each line is whole.
TEST(Streams, TraceOfAFleet) {
    SimProcess a, b;
    std::string dir = temp_dir();
    std::string cfg = write_file(dir + "/p.cfg", "MODE ZUV\nPOS 120\n");
    Spawned run({"--apply", cfg, "--port", a.link(), "--port", b.link(), "--trace", dir + "/t"});
    EXPECT_EQ(run.wait_exit(), 0) << run.err;
    std::string trace = read_file(dir + "/t");
    EXPECT_TRUE(has_frames(trace, a.link())) << trace;
    EXPECT_TRUE(has_frames(trace, b.link())) << trace;
    std::istringstream lines(trace);
    for (std::string l; std::getline(lines, l);) {
        bool one_port =
            (l.find(a.link()) == std::string::npos) != (l.find(b.link()) == std::string::npos);
        EXPECT_TRUE(one_port &&
                    l.find(" -> ") + l.find(" <- ") + l.find(" -- ") != 3 * std::string::npos)
            << l;
    }
}

// A megabyte pushed as fast as the line takes it: every line shows, whole and in order.
TEST(Streams, MonitorLosesNoByteOfAFastStream) {
    constexpr int kLines = 10000;
    std::string pushed;
    for (int i = 0; i < kLines; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%07d ", i);
        pushed += head + std::string(91, 'a' + i % 26) + "\n";
    }
    ASSERT_EQ(pushed.size(), 1000000u);
    Line line;
    Spawned run({"--monitor", "--port", line.path()});
    ASSERT_TRUE(run.wait_for("monitoring", run.err)) << run.err;
    std::thread writer([&] { EXPECT_TRUE(line.push(pushed)); });
    long deadline = now_ms() + 30000;
    while (std::count(run.out.begin(), run.out.end(), '\n') < kLines && now_ms() < deadline)
        run.pump(100);
    writer.join();
    kill(run.pid(), SIGINT);
    EXPECT_EQ(run.wait_exit(), 0);
    std::istringstream shown(run.out);
    int i = 0;
    std::size_t at = 0;
    for (std::string l; std::getline(shown, l); ++i, at += 100) {
        ASSERT_GT(l.size(), 25u) << l;
        ASSERT_EQ(l.substr(25) + "\n", pushed.substr(at, 100)) << "line " << i;
    }
    EXPECT_EQ(i, kLines);
}

}  // namespace
}  // namespace e2e
