#pragma once
// The console as lines, for screen readers and pipes: what the program writes is only ever
// appended to standard output, a line at a time, with no cursor addressing, colour or
// redraw; every byte is its code page 437 glyph in UTF-8 (ASCII stand-ins where the output
// is not UTF-8), and a line feed the only control byte. Lines are read from standard input
// as the terminal's own line discipline or the pipe gives them. Nothing waits for a key.
//
// Text acts as on the screen where it can: "\n" ends the line, "\r" ends a line that holds
// text (it cannot be written over); runs of empty lines are one, and none comes first.
#include <memory>
#include <string>

#include "platform/console.h"

namespace platform {

class LineConsole : public Console {
  public:
    LineConsole();
    ~LineConsole() override;
    LineConsole(const LineConsole&) = delete;
    LineConsole& operator=(const LineConsole&) = delete;

    bool kbhit() override { return false; }
    // No key wait: a key press would take a line of piped input.
    int getch() override;
    void discard_keys() override {}
    // The words before "Press any key", as a line of their own; no wait.
    void press_any_key(const char* text = "Press any key to continue ... ") override;
    // What the line before it left unended is the prompt. Where the input is not echoed on
    // the output (it is not the terminal's), the line read is appended to it. End of input
    // throws QuitKey, for the loop's Q; a stop signal throws ProgramExit.
    std::string read_line(std::size_t max_len) override;
    void delay_ms(int ms) override;
    std::tm local_time() override { return local_time_now(); }
    void present() override { flush(); }

  protected:
    void show_text(std::string_view text) override;
    void show_glyphs(std::string_view bytes) override;

  private:
    void glyph(unsigned char byte);
    void end_line();
    void flush();
    void exit_if_signalled() const;
    // One line of input, without its end; false at the end of input.
    bool next_line(std::string* line);

    bool utf8_;
    bool echo_;
    std::string pending_;  // the line not ended yet
    std::string out_;      // ended lines not yet written
    bool blank_ = true;    // the last line ended was empty, or none was
    std::string input_;    // read and not yet taken
    bool input_ended_ = false;
    bool skipping_ = false;  // the rest of a line past kHeldMax, up to its newline, is dropped
};

// The presentation the program takes when none is asked for: lines where TERM is "dumb" or
// standard input or output is not a terminal.
bool lines_by_default();

}  // namespace platform
