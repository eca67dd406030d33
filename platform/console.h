#pragma once
// The text console the program talks to: the screen model with its attribute and cursor,
// the keyboard, the edited input line, the millisecond delay and the local clock.
// A terminal back end (terminal.h) and the scripted console of the tests both implement it.
//
// Waiting operations show the screen first, so whatever was written before a wait is on the
// terminal while the program waits. End of input, a hang-up or a stop signal during any wait
// throws ProgramExit, which main() turns into the program's end after the cleanup of every
// resource it holds.
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/screen_model.h"

namespace platform {

// Thrown by a waiting operation when the program has to end: end of input, hang-up, or a
// termination signal. Carries the exit status.
struct ProgramExit {
    int status;
};

class Console {
  public:
    virtual ~Console() = default;

    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }

    void clrscr() { screen_.clear(); }
    void textattr(std::uint8_t attr) { screen_.set_attr(attr); }
    void gotoxy(int col, int row) { screen_.gotoxy(col, row); }
    int wherey() const { return screen_.row(); }
    void cputs(const char* text) { screen_.write_text(text); }
    // Formatted output in the manner of printf; "\n" and "\r" act separately.
    void cprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Bytes shown as their glyphs, whatever their value.
    void put_glyphs(std::string_view bytes) { screen_.write_glyphs(bytes); }

    // A key is waiting to be read.
    virtual bool kbhit() = 0;
    // One key without echo. Keys outside code page 437 (arrows and the like) give a value
    // above 255.
    virtual int getch() = 0;
    // Discards every key already waiting.
    void discard_keys() {
        while (kbhit()) getch();
    }
    // One echoed, editable line of at most max_len characters, read in the manner of the
    // scan format " %[^\n]": blank lines are skipped, leading blanks dropped. The text is in
    // code page 437 bytes.
    virtual std::string read_line(std::size_t max_len) = 0;
    // Waits ms milliseconds.
    virtual void delay_ms(int ms) = 0;
    // Milliseconds on the clock that delay_ms runs on, from an arbitrary start.
    virtual long now_ms() { return monotonic_ms(); }
    // The local time now.
    virtual std::tm local_time() = 0;
    // Brings the terminal up to date with the model.
    virtual void present() {}

  protected:
    ScreenModel screen_;
};

}  // namespace platform
