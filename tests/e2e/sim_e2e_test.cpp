// zuvsim as a program: its help, and line noise before the console comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

struct Ran {
    std::string out;  // standard output alone
    int status = -1;
};

Ran run(std::vector<std::string> argv) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(pipe_fds[1], 1);
        dup2(null, 2);
        close(pipe_fds[0]);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    Ran r;
    char buf[512];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Simulator, HelpOnStandardOutput) {
    Ran help = run({zuvsim_path(), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zuvsim [--type zuv|jex]", 0), 0u) << help.out;
    Ran bad = run({zuvsim_path(), "--no-such-option"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");  // the usage of a mistake goes to standard error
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
