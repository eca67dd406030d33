#pragma once
// The console on a real terminal: the screen model drawn through terminfo (renderer.h), keys
// read from standard input in raw mode, and the signals a terminal program meets.
//
// The terminal's own modes are saved when the console opens and restored when it closes,
// whichever way the program ends; no alternate screen is used, so the console's last lines
// stay on the terminal. SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program (ProgramExit)
// from the next wait that no ExitHold holds (console.h); Ctrl-Z restores the terminal before
// the stop and redraws after fg; a resize redraws. A terminal of 24 rows shows the screen
// through a window (renderer.h); one under 80x24 shows a notice until it is large enough.
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/os_record.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace platform {

class TerminalConsole : public KeyboardConsole {
  public:
    // nullptr, with the reason in *why, when the terminal cannot be used.
    static std::unique_ptr<TerminalConsole> open(std::string* why);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void present() override;

  private:
    TerminalConsole(Renderer renderer, bool tty_in, bool tty_out);
    void enter_raw();
    void leave_raw();
    // Waits, with wait, for input or a signal (or a lone ESC's time) and takes what came.
    void pump(bool wait) override;
    void take_wake() override { handle_signals(); }
    // A signal held until now has left nothing in the pipe to wake poll: every wait starts
    // with this.
    void exit_if_signalled() const override;
    bool more_input() const override { return more_input_; }
    // pipe_ready: the signal pipe may hold bytes to take out.
    void handle_signals(bool pipe_ready = true);
    void suspend();
    void update_size();
    void write_out(const std::string& bytes);
    // The bytes of the next frame: the model, or the notice while the terminal is too small.
    std::string frame();

    Renderer renderer_;
    KeyDecoder decoder_;
    bool tty_in_, tty_out_;
    bool raw_ = false;
    OsRecord saved_;  // the terminal's own termios record
    int cols_ = ScreenModel::kCols, rows_ = ScreenModel::kRows;
    bool notice_shown_ = false;  // the too-small notice is on the terminal
    bool more_input_ = false;    // the last read filled its buffer: more may be waiting
};

}  // namespace platform
