#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t g_stop = 0;

void on_stop(int) {
    g_stop = 1;
}

// Read by every thread of the program; a lock-free atomic is safe in a handler.
std::atomic<int> g_caught{0};

void on_caught(int sig) {
    int none = 0;
    g_caught.compare_exchange_strong(none, sig);
}

}  // namespace

void take_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself, those below it being open by now.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

void hold_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t stop{};
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
}

bool stop_requested() {
    return g_stop != 0;
}

void catch_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_caught;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

int stop_signal() {
    return g_caught.load();
}

int stdin_fd() {
    return STDIN_FILENO;
}

bool stdin_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

std::size_t read_stdin(std::uint8_t* buf, std::size_t len) {
    while (true) {
        ssize_t n = read(STDIN_FILENO, buf, len);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

bool wait_stdin() {
    // The signals stay blocked but inside the wait, so that none comes between the look at
    // what was caught and the wait.
    sigset_t stops{}, old{};
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &old);
    int rc = -1;
    if (g_caught.load() == 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        rc = ppoll(&p, 1, nullptr, &old);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return rc > 0 || (rc < 0 && errno != EINTR && g_caught.load() == 0);
}

bool stdout_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

int stderr_columns() {
    winsize ws{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

}  // namespace platform
