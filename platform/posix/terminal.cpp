/*
 * Runs the console on descriptors 0 and 1: key bytes go through the decoder to push_key(), and the
 * renderer's bytes go out through write_out(). The signal handler only sets a flag and writes a
 * byte to a pipe, which pump() polls beside standard input, so that handle_signals() does the real
 * work outside the handler. Raw mode is entered only after the modes were saved, and both the
 * destructor and suspend() write the renderer's leaving bytes before they restore those modes.
 */
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "platform/clock.h"

namespace platform {
namespace {

// Set by the handler and never cleared, so an exit signal that comes during a hold still counts at
// a later check.
volatile sig_atomic_t g_exit_signal = 0;
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_tstp = 0;
int g_signal_pipe[2] = {-1, -1};

void on_signal(int sig) {
    int saved = errno;
    if (sig == SIGWINCH)
        g_winch = 1;
    else if (sig == SIGTSTP)
        g_tstp = 1;
    else
        g_exit_signal = sig;
    char b = 0;
    // The write end does not block: when the pipe is full the byte is dropped, and those already
    // in it wake poll just as well.
    if (g_signal_pipe[1] >= 0) (void)!write(g_signal_pipe[1], &b, 1);
    // The interrupted code may be about to read errno, which the write can change.
    errno = saved;
}

void install_signals() {
    // suspend() calls this again, and a pipe that exists is kept. Without one both ends are -1,
    // which poll skips.
    if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_signal_pipe[0] = g_signal_pipe[1] = -1;
    // The flags stay zero, without SA_RESTART, so a blocked read or write comes back with EINTR.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// Reads until the pipe is empty; a byte left behind would make the next poll return at once.
void drain_signal_pipe() {
    char buf[64];
    while (g_signal_pipe[0] >= 0 && read(g_signal_pipe[0], buf, sizeof buf) > 0) {
    }
}

// Keeps the terminal's own modes; false when standard input has none.
bool save_modes(OsRecord& saved) {
    termios t{};
    if (tcgetattr(0, &t) != 0) return false;
    saved.store(t);
    return true;
}

}  // namespace

bool output_is_utf8() {
    // A program starts in the "C" locale, so the codeset of the environment shows only after this
    // call.
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    return cs && std::strcmp(cs, "UTF-8") == 0;
}

std::unique_ptr<Console> open_terminal(std::string* why) {
    return TerminalConsole::open(why);
}

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string* why) {
    bool utf8 = output_is_utf8();
    auto caps = TermCaps::load(nullptr);
    if (!caps) {
        const char* term = std::getenv("TERM");
        *why = std::string("terminal type '") + (term ? term : "") +
               "' is not known to terminfo or cannot place the cursor";
        return nullptr;
    }
    std::unique_ptr<TerminalConsole> con(
        new TerminalConsole(Renderer(*caps, utf8), isatty(0) == 1, isatty(1) == 1));
    return con;
}

TerminalConsole::TerminalConsole(Renderer renderer, bool tty_in, bool tty_out)
    : KeyboardConsole(tty_in), renderer_(std::move(renderer)), tty_in_(tty_in), tty_out_(tty_out) {
    install_signals();
    if (tty_in_ && save_modes(saved_)) enter_raw();
    update_size();
}

TerminalConsole::~TerminalConsole() {
    // The end of a line read is drawn by the next wait; the program may end before one.
    std::string last = line_ended() ? frame() : std::string();
    write_out(last + renderer_.leave(screen_));
    leave_raw();
}

void TerminalConsole::enter_raw() {
    termios raw = saved_.load<termios>();
    // ISIG stays on, so Ctrl-C and Ctrl-Z still arrive as signals and not as keys.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    // A line feed stays a line feed, so that the renderer can use it to move down.
    raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(0, TCSAFLUSH, &raw) == 0;
    // Standard output can be another terminal than standard input, so its line feed handling is
    // asked of descriptor 1 itself.
    termios out{};
    bool translated =
        tty_out_ && tcgetattr(1, &out) == 0 && (out.c_oflag & OPOST) && (out.c_oflag & ONLCR);
    renderer_.set_plain_line_feed(!translated);
}

void TerminalConsole::leave_raw() {
    if (raw_) {
        termios saved = saved_.load<termios>();
        tcsetattr(0, TCSAFLUSH, &saved);
    }
    raw_ = false;
}

void TerminalConsole::update_size() {
    winsize ws{};
    // A failed call or a size of zero keeps the last known size.
    if (tty_out_ && ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols_ = ws.ws_col;
        rows_ = ws.ws_row;
    }
}

void TerminalConsole::write_out(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{1, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone: keep running on what the program holds
        }
    }
}

std::string TerminalConsole::frame() {
    frame_drawn();
    // 80x24 passes and 79x25 does not. The notice is returned once, then empty strings until the
    // terminal is large enough or notice_shown_ is reset.
    if (cols_ < ScreenModel::kCols || rows_ < Renderer::kMinRows) {
        bool shown = notice_shown_;
        notice_shown_ = true;
        return shown ? std::string() : renderer_.too_small(cols_, rows_);
    }
    notice_shown_ = false;
    return renderer_.frame(screen_, rows_, cols_);
}

void TerminalConsole::present() {
    write_out(frame());
}

void TerminalConsole::suspend() {
    write_out(renderer_.leave(screen_));
    // Taken before leave_raw() clears raw_.
    bool was_raw = raw_;
    leave_raw();
    // SIGSTOP, not the default action of SIGTSTP, so that the stop happens also where no
    // shell does job control.
    kill(getpid(), SIGSTOP);
    // Here again after fg.
    install_signals();
    // The modes are saved afresh, as they may have changed during the stop.
    if (was_raw && save_modes(saved_)) enter_raw();
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    present();
}

void TerminalConsole::exit_if_signalled() const {
    if (g_exit_signal && !exit_held()) throw ProgramExit{1};
}

void TerminalConsole::handle_signals(bool pipe_ready) {
    if (pipe_ready) drain_signal_pipe();
    exit_if_signalled();
    if (g_tstp) {
        // Cleared before the work, so that a signal that comes during it is kept for the next
        // call.
        g_tstp = 0;
        suspend();
    }
    if (g_winch) {
        g_winch = 0;
        update_size();
        renderer_.invalidate();
        notice_shown_ = false;
        present();
    }
}

void TerminalConsole::pump(bool wait) {
    pollfd fds[2] = {{0, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
    int timeout_ms = wait ? -1 : 0;
    long pending = decoder_.pending_timeout(monotonic_ms());
    // With wait and 30 ms pending, -1 becomes 30; without wait the timeout stays 0.
    if (pending >= 0 && (timeout_ms < 0 || pending < timeout_ms))
        timeout_ms = static_cast<int>(pending);
    int rc = poll(fds, 2, timeout_ms);
    // After a failed poll revents tells nothing, so the pipe is emptied in any case.
    handle_signals(rc < 0 || (rc > 0 && (fds[1].revents & POLLIN)));
    more_input_ = false;
    if (rc > 0 && (fds[0].revents & POLLNVAL)) throw ProgramExit{1};
    if (rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char buf[256];
        ssize_t n = read(0, buf, sizeof buf);
        // End of input ends the program, as no key can come any more; EINTR and EAGAIN just feed
        // nothing.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw ProgramExit{1};
        more_input_ = n == static_cast<ssize_t>(sizeof buf);
        long now = monotonic_ms();
        for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], now);
    }
    decoder_.tick(monotonic_ms());
    while (decoder_.has_key()) push_key(decoder_.pop_key());
}

}  // namespace platform
