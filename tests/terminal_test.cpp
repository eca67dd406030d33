// The terminal console's hold on the end by a signal, each case in a child process of its own
// (the signal handlers and the signal state are the process's).
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"

namespace platform {
namespace {

// A console on no terminal: output into /dev/null, input from a pipe that stays empty.
std::unique_ptr<TerminalConsole> quiet_console() {
    int in[2];
    if (pipe(in) != 0) _exit(90);
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("TERM", "xterm-256color", 1);
    std::string why;
    auto con = TerminalConsole::open(&why);
    if (!con) _exit(91);
    alarm(5);  // a wait that never ends shows as death by SIGALRM
    return con;
}

// Exit codes of the child: 10 + how many of the steps passed before ProgramExit, or 2 when
// the exit came late.
int held_then_released(void (*after_release)(TerminalConsole&)) {
    auto con = quiet_console();
    int steps = 0;
    long released = 0;
    try {
        {
            ExitHold hold(*con);
            raise(SIGTERM);
            long start = monotonic_ms();
            con->delay_ms(40);
            if (monotonic_ms() - start >= 40) ++steps;  // the wait ran its full time
            { ExitHold inner(*con); }
            con->delay_ms(1);  // still held by the outer hold
            ++steps;
        }
        ++steps;
        released = monotonic_ms();
        after_release(*con);
        ++steps;
    } catch (const ProgramExit& e) {
        if (released && monotonic_ms() - released > 500) return 2;
        return e.status == 1 ? 10 + steps : 1;
    }
    return 10 + steps;
}

TEST(TerminalConsole, SignalHeldUntilReleaseThenTakenByTheNextWait) {
    struct Case {
        const char* name;
        void (*after_release)(TerminalConsole&);
    } cases[] = {
        {"delay", [](TerminalConsole& c) { c.delay_ms(2000); }},
        {"key", [](TerminalConsole& c) { c.getch(); }},
        {"line", [](TerminalConsole& c) { c.read_line(10); }},
        {"waiting key test", [](TerminalConsole& c) { c.kbhit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(_exit(held_then_released(c.after_release)), ::testing::ExitedWithCode(13), "");
    }
}

TEST(TerminalConsole, SignalWithoutHoldEndsTheWait) {
    EXPECT_EXIT(
        {
            auto con = quiet_console();
            raise(SIGQUIT);
            try {
                con->delay_ms(2000);
            } catch (const ProgramExit& e) {
                _exit(20 + e.status);
            }
            _exit(2);
        },
        ::testing::ExitedWithCode(21), "");
}

// Keys typed before a message is on the terminal go; the key that answers it stays. The
// discard draws nothing, so the message appears only once the console waits for that key.
int discard_then_key() {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return 90;
    dup2(in[0], 0);
    dup2(out[1], 1);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    setenv("TERM", "xterm-256color", 1);
    std::string why;
    auto con = TerminalConsole::open(&why);
    if (!con) return 91;
    alarm(5);
    char buf[8192];
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    con->cputs("Press any key to continue ... ");
    if (write(in[1], "ab", 2) != 2) return 92;
    con->discard_keys();
    if (read(out[0], buf, sizeof buf) > 0) return 3;  // drawn before the discard
    if (write(in[1], "c", 1) != 1) return 92;
    int key = con->getch();
    if (read(out[0], buf, sizeof buf) <= 0) return 4;  // not drawn for the key wait
    return key == 'c' ? 0 : 5;
}

TEST(TerminalConsole, DiscardDrawsNothingAndDropsOnlyWhatCameBefore) {
    EXPECT_EXIT(_exit(discard_then_key()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
