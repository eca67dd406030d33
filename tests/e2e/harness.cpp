/*
 * Runs a program on a pseudo-terminal and keeps what it prints twice: as raw bytes, and as the
 * cells of a libvterm screen. Output moves only while a call here pumps it, so the waits, the key
 * writes and the wait for the exit loop over pump until their condition or deadline. VtScreen can
 * also be fed by hand, which lets two recordings be compared cell by cell. WriteLog supplies the
 * sizes of the program's writes, and with them the raw bytes are cut back into single writes.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace e2e {
namespace {

// user is the VtScreen handed over in its constructor. Both properties let through are boolean
// ones, so reading val->boolean is valid; 1 tells libvterm that the change is accepted.
int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE || prop == VTERM_PROP_ALTSCREEN)
        t->on_prop(prop, val->boolean != 0);
    return 1;
}

VTermScreenCallbacks make_callbacks() {
    VTermScreenCallbacks cb{};
    cb.settermprop = settermprop;
    return cb;
}
// libvterm keeps the pointer to this table, not a copy, so the table has to outlive the screens
// that use it.
const VTermScreenCallbacks kCallbacks = make_callbacks();

}  // namespace

std::string zuvcfg_path() {
    return ZUVCFG_BIN;
}
std::string zuvsim_path() {
    return ZUVSIM_BIN;
}

// Each round needs output beyond before as well as a matching screen, since the old prompt or
// message may still be showing when the keys have just been sent.
bool answer_line(Terminal& t, const std::string& line, int ms) {
    const std::string key_wait = "Press any key to continue";
    std::size_t before = t.type_line(line);
    while (true) {
        if (!t.wait_until(
                [&] {
                    return t.output().size() > before &&
                           (t.fresh_prompt() ||
                            t.screen_text().find(key_wait) != std::string::npos);
                },
                ms))
            return false;
        if (t.fresh_prompt() && t.screen_text().find(key_wait) == std::string::npos) return true;
        // Taken before the key goes out, so that the message just answered does not count as the
        // next one.
        before = t.output().size();
        t.send("k");
    }
}
std::string test_state_home() {
    // Made once per process, on the first call; later calls give the same folder. If mkdtemp
    // fails, the path is one that should not exist.
    static const std::string folder = [] {
        char tmpl[] = "/tmp/zuvstate.XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/nonexistent/zuvstate");
    }();
    return folder;
}

VtScreen::VtScreen(int rows, int cols, bool bce) : bce_(bce) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    // Without its second buffer libvterm refuses the switch to the alternate screen, and
    // used_altscreen_ would stay false.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    vterm_free(vt_);
}

void VtScreen::feed(std::string_view bytes) {
    if (bce_ && !reset_is_grey_) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return;
    }
    // Without bce, each erase (ED, EL, ECH) in the screen's own colours: pen and cursor saved,
    // reset, the erase, restored. Under wine, the reset as foreground 7.
    held_.append(bytes);
    std::string out;
    std::size_t i = 0;
    while (i < held_.size()) {
        // Text and escapes other than ESC [ pass unchanged. An ESC that is the last byte held is
        // not passed on, because the next feed may bring its '['.
        if (held_[i] != '\x1b' || (i + 1 < held_.size() && held_[i + 1] != '[')) {
            out += held_[i++];
            continue;
        }
        // Starts after ESC [ and stops at the final byte, 0x40 to 0x7E: in ESC [ 9 3 m it skips
        // the two digits and stops at m.
        std::size_t end = i + 2;
        while (end < held_.size() && (held_[end] < 0x40 || held_[end] > 0x7E)) ++end;
        if (end >= held_.size()) break;  // the rest comes with the next bytes
        std::string seq = held_.substr(i, end - i + 1);
        char final = held_[end];
        if (!bce_ && (final == 'J' || final == 'K' || final == 'X'))
            out += "\0337\033[0m" + seq + "\0338";  // ESC 7, reset, the erase, ESC 8
        else if (reset_is_grey_ && seq == "\x1b[m")
            out += "\x1b[37m";
        else
            out += seq;
        i = end + 1;
    }
    // Keeps just the unfinished sequence. When the loop ran to the end, i is the whole length and
    // nothing is held.
    held_.erase(0, i);
    vterm_input_write(vt_, out.data(), out.size());
}

void VtScreen::resize(int rows, int cols) {
    vterm_set_size(vt_, rows, cols);
}

int VtScreen::rows() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    return rows;
}

// The cursor flag follows each change, while used_altscreen_ stays set after the program has left
// the alternate screen.
void VtScreen::on_prop(int prop, bool value) {
    if (prop == VTERM_PROP_CURSORVISIBLE) cursor_visible_ = value;
    if (prop == VTERM_PROP_ALTSCREEN && value) used_altscreen_ = true;
}

Terminal::Terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   int rows, int cols, Wiring wiring)
    : vt_(rows, cols) {
    // Every descriptor is close-on-exec, so that no later program holds this one's master or
    // pipe (a held write end would never let the program see the end of its input).
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    if (wiring == Wiring::kStdinPipe && pipe2(in_pipe, O_CLOEXEC) != 0)
        in_pipe[0] = in_pipe[1] = -1;
    // With the read end closed at once, and the write end closed in the parent after the fork, the
    // program's output has no reader from its first write.
    if (wiring == Wiring::kStdoutGone && pipe2(out_pipe, O_CLOEXEC) == 0) close(out_pipe[0]);
    // Called before the fork so that the folder is made in the parent; made in the child, each
    // program would get a folder of its own.
    const std::string state = test_state_home();
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        if (in_pipe[0] >= 0) {
            dup2(in_pipe[0], 0);
            close(in_pipe[0]);
            close(in_pipe[1]);
        }
        if (out_pipe[1] >= 0) {
            dup2(out_pipe[1], 1);
            close(out_pipe[1]);
        }
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("ZUVCFG_COM1");
        unsetenv("ZUVCFG_COM2");
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // Comes after the settings above, so a test's own value replaces them. putenv keeps the
        // pointer it is given, hence the copy, which lasts until the exec.
        for (const auto& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Leaves without running the test program's exit handlers in the child; a program that
        // could not be started shows as exit status 127.
        _exit(127);
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Lets write_keys get EAGAIN when the terminal takes no more input, instead of blocking past
    // its deadline.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (in_pipe[0] >= 0) {
        close(in_pipe[0]);
        stdin_pipe_ = in_pipe[1];
    }
    if (out_pipe[1] >= 0) close(out_pipe[1]);
}

void Terminal::send_stdin(const std::string& bytes) {
    if (stdin_pipe_ >= 0) (void)!write(stdin_pipe_, bytes.data(), bytes.size());
}

void Terminal::close_stdin() {
    if (stdin_pipe_ >= 0) close(stdin_pipe_);
    stdin_pipe_ = -1;
}

// A program already reaped by wait_exit is left alone, since its pid may belong to another process
// by now. Otherwise it is killed and waited for, so no zombie remains.
Terminal::~Terminal() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) close(master_);
    close_stdin();
}

// False means that nothing came in time or that the read failed, as it does on Linux once the
// program's side is closed. The log and the screen take the same bytes together.
bool Terminal::pump(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    vt_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
}

bool Terminal::send(const std::string& bytes, int ms) {
    if (key_pause_ms_ == 0) return write_keys(bytes, ms);
    for (char key : bytes) {
        if (!write_keys(std::string(1, key), ms)) return false;
        // The condition never holds, so this just takes output for the length of the pause.
        wait_until([] { return false; }, key_pause_ms_);
    }
    return true;
}

// A partial write moves done forward and is tried again at once; the deadline is looked at only
// when the terminal took nothing.
bool Terminal::write_keys(const std::string& bytes, int ms) {
    long deadline = now_ms() + ms;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;  // the program is gone
        if (now_ms() >= deadline) return false;
        pump(10);  // the program may wait for its output to be read before it reads on
    }
    return true;
}

std::size_t Terminal::type_line(const std::string& line, int ms) {
    std::size_t before = output_.size();
    send(line, ms);
    wait_until([&] { return output_.size() > before; }, ms);
    std::size_t echoed = output_.size();
    send("\r", ms);
    return echoed;
}

// cond is tested before any output is taken, so one that already holds returns at once. Slices of
// at most 50 ms let conditions on files or /proc be tested again while the terminal is silent.
bool Terminal::wait_until(const std::function<bool()>& cond, int ms) {
    long deadline = now_ms() + ms;
    while (!cond()) {
        long left = deadline - now_ms();
        if (left <= 0) return false;
        pump(static_cast<int>(left < 50 ? left : 50));
    }
    return true;
}

bool Terminal::wait_text(const std::string& utf8, int ms) {
    return wait_until([&] { return screen_text().find(utf8) != std::string::npos; }, ms);
}

void Terminal::settle(int quiet_ms, int ms) {
    long deadline = now_ms() + ms;
    while (now_ms() < deadline && pump(quiet_ms)) {
    }
}

std::string VtScreen::row(int r) const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    std::string out;
    for (int c = 0; c < cols; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
        platform::append_utf8(out, cell.chars[0] ? cell.chars[0] : U' ');
    }
    return out;
}

std::string VtScreen::screen_text() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    std::string out;
    for (int r = 1; r <= rows; ++r) out += row(r) + "\n";
    return out;
}

CellView VtScreen::cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    CellView v;
    v.ch = c.chars[0] ? c.chars[0] : U' ';
    // A default or a direct RGB colour leaves the -1 of CellView in place.
    if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) v.fg = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) v.bg = c.bg.indexed.idx;
    v.blink = c.attrs.blink;
    v.bold = c.attrs.bold;
    return v;
}

bool VtScreen::fresh_prompt() const {
    // The six characters of the prompt and 74 blanks make 80 columns, so this can hold only on a
    // screen 80 wide.
    return cursor_col() == 7 && row(cursor_row()) == "cmd:  " + std::string(74, ' ');
}

int VtScreen::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VtScreen::cursor_col() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

std::optional<int> Terminal::wait_exit(int ms) {
    // A child can be reaped once, so later calls answer from the stored status.
    if (status_) return status_;
    long deadline = now_ms() + ms;
    while (true) {
        pump(20);
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // Takes the output still in the terminal after the program has ended, so that output()
            // has its last bytes.
            while (pump(20)) {
            }
            // A program ended by signal 9 gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        if (now_ms() > deadline) return std::nullopt;
    }
}

void Terminal::resize(int rows, int cols) {
    // The emulator changes first: the ioctl makes the kernel send SIGWINCH, and the repaint that
    // follows must meet the new size.
    vt_.resize(rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

}  // namespace e2e

#include <fstream>
#include <sstream>

namespace e2e {

long now_ms() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

long cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one. Two characters on, the first field read is number 3.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    // Clock ticks to milliseconds: 250 ticks at 100 a second are 2500.
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

}  // namespace e2e

namespace e2e {

std::string screen_difference(const VtScreen& a, const VtScreen& b) {
    char what[160];
    if (a.rows() != b.rows()) return "rows differ";
    for (int r = 1; r <= a.rows(); ++r) {
        for (int c = 1; c <= 80; ++c) {
            CellView x = a.cell(r, c), y = b.cell(r, c);
            if (x.ch == y.ch && x.fg == y.fg && x.bg == y.bg && x.blink == y.blink &&
                x.bold == y.bold)
                continue;
            std::snprintf(what, sizeof what,
                          "row %d col %d: U+%04X fg %d bg %d blink %d bold %d against U+%04X fg "
                          "%d bg %d blink %d bold %d",
                          r, c, static_cast<unsigned>(x.ch), x.fg, x.bg, x.blink, x.bold,
                          static_cast<unsigned>(y.ch), y.fg, y.bg, y.blink, y.bold);
            return what;
        }
    }
    if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col()) {
        std::snprintf(what, sizeof what, "cursor %d,%d against %d,%d", a.cursor_row(),
                      a.cursor_col(), b.cursor_row(), b.cursor_col());
        return what;
    }
    if (a.cursor_visible() != b.cursor_visible()) return "cursor visibility differs";
    return {};
}

WriteLog::WriteLog() {
    char tmpl[] = "/tmp/zuvwrites.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    path_ = tmpl;
}

WriteLog::~WriteLog() {
    unlink(path_.c_str());
}

std::vector<std::string> WriteLog::env() const {
    const char* asan = std::getenv("ASAN_OPTIONS");  // the preload comes before the runtime
    // These entries replace the child's variables, so options already set are carried over: a=1
    // becomes verify_asan_link_order=0:a=1.
    return {std::string("LD_PRELOAD=") + WRITE_LOG_LIB, "ZUV_WRITE_LOG=" + path_,
            std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                (asan ? std::string(":") + asan : "")};
}

std::vector<std::size_t> WriteLog::sizes() const {
    std::ifstream in(path_);
    std::vector<std::size_t> out;
    std::size_t n = 0;
    while (in >> n) out.push_back(n);
    return out;
}

std::vector<std::string> WriteLog::frames(const std::string& output) const {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t size : sizes()) {
        // at never passes the end of output, so the subtraction cannot wrap. With sizes 10, 20, 5
        // and 25 bytes of output, the first write is cut, 15 bytes are too few for the second, and
        // the third is not tried.
        if (output.size() - at < size) break;
        out.push_back(output.substr(at, size));
        at += size;
    }
    return out;
}

}  // namespace e2e
