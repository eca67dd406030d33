#pragma once
// Runs a program in a pseudo-terminal and reads its screen through libvterm, a real
// terminal emulator: characters, colours, blink and the cursor per cell. Every wait has a
// deadline; nothing sleeps for a fixed time.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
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

// Where the program's standard input and output go, beside the pseudo-terminal.
enum class Wiring {
    kTerminal,    // both on the pseudo-terminal
    kStdinPipe,   // input from a pipe the test writes and closes (end of input)
    kStdoutGone,  // output into a pipe whose reader has gone
};

class Terminal {
  public:
    Terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             int rows = 25, int cols = 80, Wiring wiring = Wiring::kTerminal);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Types bytes into the terminal; false when they could not all go within ms (the
    // program does not read, or has ended).
    bool send(const std::string& bytes, int ms = 5000);
    // With Wiring::kStdinPipe: input through the pipe, and its end.
    void send_stdin(const std::string& bytes);
    void close_stdin();
    // Takes the program's output for up to ms milliseconds, until cond holds.
    bool wait_until(const std::function<bool()>& cond, int ms = 5000);
    bool wait_text(const std::string& utf8, int ms = 5000);
    // Takes output until none has come for quiet_ms (bounded by ms).
    void settle(int quiet_ms = 150, int ms = 3000);

    std::string row(int r) const;  // 1-based, UTF-8, trailing blanks kept
    std::string screen_text() const;
    CellView cell(int row, int col) const;
    // A fresh prompt: the cursor right after "cmd:  " on an otherwise empty row.
    bool fresh_prompt() const;
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool used_altscreen() const { return used_altscreen_; }

    // Bytes the program wrote to the terminal so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }

    // Exit status of the program, once it has ended within ms; nullopt if it has not.
    std::optional<int> wait_exit(int ms = 5000);
    void resize(int rows, int cols);

    // Internal: libvterm callbacks.
    void on_prop(int prop, bool value);

  private:
    bool pump(int timeout_ms);

    pid_t pid_ = -1;
    int master_ = -1;
    int stdin_pipe_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string output_;
    std::optional<int> status_;
    bool cursor_visible_ = true;
    bool used_altscreen_ = false;
};

std::string zuvcfg_path();
std::string zuvsim_path();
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
