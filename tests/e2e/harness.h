#pragma once
// Runs a program in a pseudo-terminal and reads its screen through libvterm, a real
// terminal emulator: characters, colours, blink and the cursor per cell. Every wait has a
// deadline; nothing sleeps for a fixed time.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct CellView {
    char32_t ch = ' ';
    int fg = -1;  // ANSI colour index, -1 for the default
    int bg = -1;
    bool blink = false;
    bool bold = false;
};

// A libvterm screen fed by hand, of the size and settings the harness's terminal has: to look
// at a program's output one write at a time. libvterm erases in the background colour (bce);
// without bce the screen erases in its own colours, as a terminal without bce does.
class VtScreen {
  public:
    explicit VtScreen(int rows = 25, int cols = 80, bool bce = true);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int cols);
    // Wine's console draws foreground 7 as a reset (SGR 0), which takes the background too,
    // and sends no background after it while its own stays the same. Read as foreground 7
    // alone, the reset leaves each cell in the colours the console holds; only grey on black
    // after another background, which wine draws as it draws grey on that background, is
    // lost.
    void read_reset_as_grey() { reset_is_grey_ = true; }

    std::string row(int r) const;  // 1-based, UTF-8, trailing blanks kept
    std::string screen_text() const;
    CellView cell(int row, int col) const;
    // A fresh prompt: the cursor right after "cmd:  " on an otherwise empty row.
    bool fresh_prompt() const;
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool used_altscreen() const { return used_altscreen_; }
    int rows() const;

    // Internal: libvterm callbacks.
    void on_prop(int prop, bool value);

  private:
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool bce_;
    bool reset_is_grey_ = false;
    std::string held_;  // the start of a control sequence that has not ended yet
    bool cursor_visible_ = true;
    bool used_altscreen_ = false;
};

// Every cell and the cursor of two screens, the first difference named; empty when they match.
std::string screen_difference(const VtScreen& a, const VtScreen& b);

// The program's writes to its standard output, one by one, as a preloaded library logs them
// (write_log.cpp): the sizes, and the terminal's output cut at their ends.
class WriteLog {
  public:
    WriteLog();
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    // The environment that preloads the logger into the program.
    std::vector<std::string> env() const;
    std::vector<std::size_t> sizes() const;
    // output cut into the writes logged so far; a write whose bytes have not all arrived is
    // left off.
    std::vector<std::string> frames(const std::string& output) const;

  private:
    std::string path_;
};

// Where the program's standard input and output go, beside the pseudo-terminal.
enum class Wiring {
    kTerminal,    // both on the pseudo-terminal
    kStdinPipe,   // input from a pipe the test writes and closes (end of input)
    kStdoutGone,  // output into a pipe whose reader has gone
};

class Terminal {
  public:
    // TERM is xterm-256color and LANG C.UTF-8 unless env says otherwise.
    Terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             int rows = 25, int cols = 80, Wiring wiring = Wiring::kTerminal);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Types bytes into the terminal; false when they could not all go within ms (the
    // program does not read, or has ended).
    bool send(const std::string& bytes, int ms = 5000);
    // A program in wine's console: from now on each key goes by itself, as typed by hand,
    // the output taken for key_pause_ms after it; the screen reads the console's reset as
    // grey (VtScreen::read_reset_as_grey).
    void under_wine(int key_pause_ms) {
        key_pause_ms_ = key_pause_ms;
        vt_.read_reset_as_grey();
    }
    // Types line and, once its echo has come, Enter; gives the size of the output then. Keys
    // that arrive together are drawn together, so the echo waited for is what makes output
    // beyond that size the console's answer to the line.
    std::size_t type_line(const std::string& line, int ms = 5000);
    // Bytes another program puts on the terminal (a shell while the console is stopped).
    void show(const std::string& bytes) { vt_.feed(bytes); }
    // With Wiring::kStdinPipe: input through the pipe, and its end.
    void send_stdin(const std::string& bytes);
    void close_stdin();
    // Takes the program's output for up to ms milliseconds, until cond holds.
    bool wait_until(const std::function<bool()>& cond, int ms = 5000);
    bool wait_text(const std::string& utf8, int ms = 5000);
    // Takes output until none has come for quiet_ms (bounded by ms).
    void settle(int quiet_ms = 150, int ms = 3000);

    const VtScreen& screen() const { return vt_; }
    std::string row(int r) const { return vt_.row(r); }
    std::string screen_text() const { return vt_.screen_text(); }
    CellView cell(int row, int col) const { return vt_.cell(row, col); }
    bool fresh_prompt() const { return vt_.fresh_prompt(); }
    int cursor_row() const { return vt_.cursor_row(); }
    int cursor_col() const { return vt_.cursor_col(); }
    bool cursor_visible() const { return vt_.cursor_visible(); }
    bool used_altscreen() const { return vt_.used_altscreen(); }

    // Bytes the program wrote to the terminal so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }

    // Exit status of the program, once it has ended within ms; nullopt if it has not.
    std::optional<int> wait_exit(int ms = 5000);
    void resize(int rows, int cols);

  private:
    bool pump(int timeout_ms);
    bool write_keys(const std::string& bytes, int ms);

    pid_t pid_ = -1;
    int master_ = -1;
    int stdin_pipe_ = -1;
    VtScreen vt_;
    std::string output_;
    std::optional<int> status_;
    int key_pause_ms_ = 0;
};

std::string zuvcfg_path();
std::string zuvsim_path();

// Types a line and answers every "Press any key" it brings with a key, until the next
// prompt; false when the console stops answering for ms.
bool answer_line(Terminal& t, const std::string& line, int ms = 8000);
// The XDG_STATE_HOME of every zuvcfg the tests start, so that their automatic backups go
// into a folder of this test run and never into the user's home; a test may give its own.
std::string test_state_home();

}  // namespace e2e

namespace e2e {
// Milliseconds on a steady clock, for deadlines.
long now_ms();
// CPU time (user and system) the process has used, in milliseconds.
long cpu_ms(pid_t pid);
}  // namespace e2e
