#pragma once
// The operator's input line: echoed into the screen model where the cursor stood when the
// read began, editable as in a shell: Left, Right, Home and End (Ctrl-A, Ctrl-E), Backspace,
// Delete, Ctrl-U and Ctrl-K (delete to the start and to the end), Ctrl-W (the word before
// the cursor), with Up and Down recalling earlier lines. Reads in the manner of the scan
// format " %[^\n]": Enter on a blank line moves to the next row and reading goes on there,
// with no new prompt; leading blanks are dropped from the line handed back. Ctrl-D ends the
// line and the input when the line is empty (kEndOfInput), and deletes under the cursor
// otherwise.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen_model.h"

namespace platform {

class LineEditor {
  public:
    enum class Result { kEditing, kDone, kEndOfInput };

    explicit LineEditor(std::vector<std::string>& history) : history_(history) {}

    // Starts a line at the model's cursor.
    void begin(ScreenModel& screen, std::size_t max_len);
    // Applies one key; kDone means line() holds the finished line.
    Result handle(ScreenModel& screen, int key);
    const std::string& line() const { return line_; }

  private:
    void redraw(ScreenModel& screen, std::size_t old_len);
    void place_cursor(ScreenModel& screen);
    void start_here(ScreenModel& screen);
    Result submit(ScreenModel& screen);
    void recall(ScreenModel& screen, int step);
    void set_buffer(ScreenModel& screen, std::string text);

    std::vector<std::string>& history_;
    std::size_t history_pos_ = 0;
    std::string draft_;  // the line being typed while history is browsed
    std::string buf_;
    std::string line_;
    std::size_t cursor_ = 0;
    std::size_t max_len_ = 0;
    int start_col_ = 1;
    int start_row_ = 1;
    long start_scrolls_ = 0;
};

// What a console gives a line read: the drawing of its model, a wait for the next key, and
// a key that came with the last ones (-1: none), taken without waiting.
struct LineKeys {
    std::function<void()> present;
    std::function<int()> next;
    std::function<int()> waiting;
};

// Reads one whole line at the model's cursor into *line. Keys that came together, such as a
// paste, are taken together and drawn once. kEndOfInput for Ctrl-D on an empty line.
LineEditor::Result read_edited_line(ScreenModel& screen, std::vector<std::string>& history,
                                    std::size_t max_len, const LineKeys& keys, std::string* line);

}  // namespace platform
