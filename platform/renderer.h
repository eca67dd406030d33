#pragma once
// Mirrors the screen model on a terminal through its terminfo description. The renderer
// remembers what the terminal shows and sends only the cells that differ, so a redraw of an
// unchanged screen sends at most a cursor move. PC colours map to the terminal's sixteen
// (yellow is bright yellow, light grey is white, the blink bit is the blink attribute), and
// code page 437 bytes go out as their Unicode glyphs in UTF-8, or as ASCII stand-ins.
#include <array>
#include <optional>
#include <string>

#include "platform/screen_model.h"

namespace platform {

// The terminfo capabilities the renderer uses, loaded for one terminal type. The strings are
// terminfo's own, padding marks included; move() and attr() give bytes ready to send.
struct TermCaps {
    std::string cup, sgr0, setaf, setab, blink, bold, clear, civis, cnorm, el;
    int colors = 8;
    bool auto_margin = true;
    bool eat_newline = true;

    // Loads the description of term (nullptr: $TERM). nullopt when the terminal is unknown
    // or cannot address the cursor.
    static std::optional<TermCaps> load(const char* term);

    std::string move(int row, int col) const;  // rows and columns from 1
    std::string attr(std::uint8_t pc_attr) const;
};

// The first model row a terminal of `rows` rows shows. All 25 rows when they fit; otherwise a
// window that holds the cursor's row and, while the screen runs below the window, its end:
// on 24 rows that is rows 1-24, or rows 2-25 while anything stands on row 25.
int window_top(const ScreenModel& model, int rows);

class Renderer {
  public:
    // The fewest terminal rows the model is shown on (through window_top()).
    static constexpr int kMinRows = ScreenModel::kRows - 1;

    Renderer(TermCaps caps, bool utf8) : caps_(std::move(caps)), utf8_(utf8) {}

    // The bytes that bring a terminal of `rows` rows (at least kMinRows) from what it shows
    // to the model.
    std::string frame(const ScreenModel& model, int rows = ScreenModel::kRows);
    // Forgets what the terminal shows; the next frame repaints everything.
    void invalidate() { known_ = false; }
    // Text for a terminal that is too small, replacing whatever it shows.
    std::string too_small(int cols, int rows);
    // Leaves the terminal in its own colours with the cursor below the console's last lines.
    std::string leave(const ScreenModel& model);

  private:
    void put_cell(std::string& out, const Cell& c);
    void set_attr(std::string& out, std::uint8_t attr);
    void move_to(std::string& out, int row, int col);

    TermCaps caps_;
    bool utf8_;
    bool known_ = false;
    std::array<Cell, ScreenModel::kCols * ScreenModel::kRows> shown_{};  // by terminal row
    std::optional<std::uint8_t> term_attr_;
    int term_row_ = 0, term_col_ = 0;  // 0: not known
    int rows_ = ScreenModel::kRows;    // the window of the last frame: its height
    int top_ = 1;                      // and the model row at its top
};

}  // namespace platform
