#pragma once
// The text console the program talks to: the screen model with its attribute and cursor,
// the keyboard, the edited input line, the millisecond delay and the local clock. It is the
// clock the link waits on, so that a signal's hold and the redraw before a wait apply there.
// A terminal back end (terminal.h) and the scripted console of the tests both implement it.
//
// Waiting operations show the screen first, so whatever was written before a wait is on the
// terminal while the program waits. End of input, a hang-up or a stop signal during any wait
// throws ProgramExit, which main() turns into the program's end after the cleanup of every
// resource it holds. An ExitHold keeps a signal from ending a sequence that must reach the
// device whole.
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/screen_model.h"

namespace platform {

// Thrown by a waiting operation when the program has to end: end of input, hang-up, or a
// termination signal. Carries the exit status.
struct ProgramExit {
    int status;
};

// Thrown by read_line on a terminal for Ctrl-D on an empty line: the operator asks to quit,
// and the command loop takes it as Q. Any other reader ends the program, as at end of input.
struct QuitKey : ProgramExit {};

class Console : public Clock {
  public:
    ~Console() override = default;

    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }

    void clrscr() { screen_.clear(); }
    void textattr(std::uint8_t attr) { screen_.set_attr(attr); }
    void gotoxy(int col, int row) { screen_.gotoxy(col, row); }
    int wherey() const { return screen_.row(); }
    void cputs(const char* text) { show_text(text); }
    // Formatted output in the manner of printf; "\n" and "\r" act separately.
    void cprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Bytes shown as their glyphs, whatever their value.
    void put_glyphs(std::string_view bytes) { show_glyphs(bytes); }

    // A key is waiting to be read.
    virtual bool kbhit() = 0;
    // One key without echo. Keys outside code page 437 (arrows and the like) give a value
    // above 255.
    virtual int getch() = 0;
    // Discards every key already waiting. What the program wrote before is drawn by the next
    // key or line read, so a key pressed once the operator sees it is never among these.
    virtual void discard_keys() {
        while (kbhit()) getch();
    }
    // One echoed, editable line of at most max_len characters, read in the manner of the
    // scan format " %[^\n]": blank lines are skipped, leading blanks dropped. The text is in
    // code page 437 bytes. Ctrl-D on an empty line throws QuitKey on a terminal, ProgramExit
    // on other input.
    virtual std::string read_line(std::size_t max_len) = 0;
    // Shows text, discards the keys already waiting and waits for one key.
    virtual void press_any_key(const char* text = "Press any key to continue ... ") {
        cputs(text);
        discard_keys();
        getch();
    }
    long now_ms() override { return monotonic_ms(); }
    // The local time now.
    virtual std::tm local_time() = 0;
    // Brings the terminal up to date with the model.
    virtual void present() {}
    // Holds (true) or releases (false) the end of the program by SIGINT, SIGTERM, SIGHUP or
    // SIGQUIT. While held, waits run their full time and throw no ProgramExit for a signal;
    // one that came is taken by the first wait, key or line read after the last release.
    // Holds nest. End of input is not held. Use it through ExitHold.
    virtual void hold_exit(bool on) {
        if (on)
            ++exit_holds_;
        else if (exit_holds_ > 0)
            --exit_holds_;
    }

  protected:
    // Some hold is on: a signal that came waits for the last release.
    bool exit_held() const { return exit_holds_ > 0; }
    // Where text goes: into the screen model, unless the console shows it otherwise.
    virtual void show_text(std::string_view text) { screen_.write_text(text); }
    virtual void show_glyphs(std::string_view bytes) { screen_.write_glyphs(bytes); }

    ScreenModel screen_;

  private:
    int exit_holds_ = 0;
};

// The console on the operator's own keyboard and display: its keys, lines and delays, the
// same on every system. A system supplies the pump (taking input, waiting for it or for a
// wake), what a wake brings, and the drawing (present).
class KeyboardConsole : public Console {
  public:
    bool kbhit() override;
    void discard_keys() override;
    int getch() override;
    std::string read_line(std::size_t max_len) override;
    void delay_ms(int ms) override;
    std::tm local_time() override;

  protected:
    // typed: the input is a keyboard, where Ctrl-D on an empty line is the quit key.
    explicit KeyboardConsole(bool typed) : typed_(typed) {}

    // Takes the input that is there into the keys; with wait, first waits for input or a
    // wake when no key is there yet.
    virtual void pump(bool wait) = 0;
    // Takes what ended a sleep early: a signal, a control event. Throws ProgramExit as
    // exit_if_signalled does.
    virtual void take_wake() = 0;
    // Takes what came during a delay, once it has run its time.
    virtual void after_delay() { take_wake(); }
    // Throws ProgramExit when the end was asked for and no hold is on. Every wait starts
    // with it.
    virtual void exit_if_signalled() const = 0;
    // The last pump may have left input behind: one more is taken before a line read
    // stops taking keys together.
    virtual bool more_input() const { return false; }

    void push_key(int key) { keys_.push_back(key); }
    // A line read has ended since the last frame: what follows it is drawn with it.
    bool line_ended() const { return line_ended_; }
    void frame_drawn() { line_ended_ = false; }

  private:
    int next_key();
    // A key that is there already or comes without waiting; -1 for none.
    int waiting_key();

    bool typed_;
    bool line_ended_ = false;
    std::deque<int> keys_;
    std::vector<std::string> history_;
};

// Holds the end by a termination signal for its lifetime, around a write sequence:
//     platform::ExitHold hold(con);
class ExitHold {
  public:
    explicit ExitHold(Console& con) : con_(con) { con_.hold_exit(true); }
    ~ExitHold() { con_.hold_exit(false); }
    ExitHold(const ExitHold&) = delete;
    ExitHold& operator=(const ExitHold&) = delete;

  private:
    Console& con_;
};

}  // namespace platform
