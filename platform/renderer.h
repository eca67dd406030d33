#pragma once
// Mirrors the screen model on a terminal through its terminfo description. The renderer
// remembers what the terminal shows and sends only the cells that differ, so a redraw of an
// unchanged screen sends nothing. PC colours map to the terminal's sixteen (yellow is bright
// yellow, light grey is white, the blink bit is the blink attribute), and code page 437 bytes
// go out as their Unicode glyphs in UTF-8, or as ASCII stand-ins.
//
// Each frame takes the fewest bytes it can find: the cheapest cursor motion the description
// offers, or the cells in between written again when that is shorter; a run of one glyph as
// repeat, blanks to the end of a row as clear to end of line; rows that moved up or down
// (a text that grew by a row) moved by deleting or inserting lines, where that is shorter
// than drawing them again; an attribute sent only where it changes, and only the part of it
// that changes. Erasing fills in the current background only
// on a terminal with background colour erase; elsewhere the renderer erases only where the
// terminal's own colours are wanted. A screen the renderer does not know (the first one, or
// after a resize) is cleared first, in the colours of most of its blanks where that is possible.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/screen_model.h"

namespace platform {

// The attributes of a terminal cell as the terminal takes them: colours as ANSI indices (-1
// for the terminal's own), bold and blink.
struct Pen {
    std::int8_t fg = -1, bg = -1;
    bool bold = false, blink = false;
    bool operator==(const Pen&) const = default;
};

// The terminfo capabilities the renderer uses, loaded for one terminal type. The strings are
// terminfo's own, padding marks included; move(), attr() and change() give bytes ready to send.
struct TermCaps {
    std::string cup, sgr0, setaf, setab, blink, bold, clear, civis, cnorm, el;
    std::string cr, home, hpa, vpa, cuf, cuf1, cub, cub1, cud, cud1, cuu, cuu1, ech, rep;
    std::string il, il1, dl, dl1;
    int colors = 8;
    bool auto_margin = true;
    bool eat_newline = true;
    bool bce = false;

    // Loads the description of term (nullptr: $TERM). nullopt when the terminal is unknown
    // or cannot address the cursor.
    static std::optional<TermCaps> load(const char* term);

    std::string move(int row, int col) const;  // rows and columns from 1
    // How the terminal shows a PC attribute.
    Pen pen(std::uint8_t pc_attr) const;
    // The whole attribute from any state of the terminal.
    std::string attr(std::uint8_t pc_attr) const;
    // From pen `from` (nullopt: not known) to `to`, sending only what differs.
    std::string change(std::optional<Pen> from, Pen to) const;
};

// The first model row a terminal of `rows` rows shows. All 25 rows when they fit; otherwise a
// window that holds the cursor's row and, while the screen runs below the window, its end:
// on 24 rows that is rows 1-24, or rows 2-25 while anything stands on row 25.
int window_top(const ScreenModel& model, int rows);

class Renderer {
  public:
    // The fewest terminal rows the model is shown on (through window_top()).
    static constexpr int kMinRows = ScreenModel::kRows - 1;

    Renderer(TermCaps caps, bool utf8);

    // Whether a line feed that the program sends reaches the terminal as a line feed alone
    // (the terminal driver does not turn it into carriage return and line feed). Only then
    // may a cursor motion be a line feed.
    void set_plain_line_feed(bool plain) { plain_lf_ = plain; }

    // The bytes that bring a terminal of `rows` rows (at least kMinRows) from what it shows
    // to the model.
    std::string frame(const ScreenModel& model, int rows = ScreenModel::kRows,
                      int cols = ScreenModel::kCols);
    // Forgets what the terminal shows; the next frame starts from a cleared screen.
    void invalidate() { known_ = false; }
    // Text for a terminal that is too small, replacing whatever it shows.
    std::string too_small(int cols, int rows);
    // Leaves the terminal in its own colours with the cursor below the console's last lines.
    std::string leave(const ScreenModel& model);

  private:
    // What one terminal cell shows: a glyph and its look, the number of its pen (0: not
    // known), so that the cells of a frame compare cheaply.
    struct Shown {
        std::uint8_t ch = ' ';
        std::uint16_t look = 0;
        bool operator==(const Shown&) const = default;
    };
    // The motions, ready to send, by column, row or distance (index 0 unused); empty where
    // the terminal has no such capability.
    struct Motions {
        std::string cr, home, cuf1, cub1, cud1, cuu1, el;
        std::array<std::string, ScreenModel::kCols + 1> hpa, cuf, cub;
        std::array<std::string, ScreenModel::kRows + 1> vpa, cud, cuu;
    };
    static constexpr int kPending = ScreenModel::kCols + 1;  // past the last column, not wrapped
    static constexpr int kMaxShift = 4;                      // rows moved by one line operation
    // Lines inserted (by > 0: the rows from `at` on move down) or deleted (by < 0: the rows
    // below move up to `at`).
    struct Shift {
        int at = 0, by = 0;
    };
    // What the terminal shows and where its cursor and pen are: a frame drawn one way can be
    // set against the same frame drawn another.
    struct State {
        std::array<Shown, ScreenModel::kCols * ScreenModel::kRows> shown;
        std::array<Cell, ScreenModel::kCols * ScreenModel::kRows> drawn;
        std::array<bool, ScreenModel::kRows> synced;
        std::optional<Pen> pen;
        int row, col;
    };

    Shown want(const Cell& c) const { return Shown{c.ch, looks_[c.attr]}; }
    Pen pen(const Shown& s) const { return pens_[s.look]; }
    std::uint16_t look_of(Pen p);
    Shown& shown(int row, int col) { return shown_[(row - 1) * ScreenModel::kCols + (col - 1)]; }
    const Shown& shown(int row, int col) const {
        return shown_[(row - 1) * ScreenModel::kCols + (col - 1)];
    }
    const Cell& model_cell(const ScreenModel& model, int row, int col) const {
        return model.cell(col, row + top_ - 1);
    }
    bool erasable(Pen p) const;
    bool repeatable(std::uint8_t ch) const;
    bool skipped(int row, int col) const;
    int blank_tail(const ScreenModel& model, int row) const;

    void start_over(std::string& out, const ScreenModel& model);
    Shown fill_blank(const ScreenModel& model);
    void draw_all(std::string& out, const ScreenModel& model);
    using RowKey = std::uint64_t;  // a row's cells as a hash
    static RowKey row_key(std::span<const Shown> cells);
    struct RowKeys;
    RowKeys row_keys(const ScreenModel& model);
    int gain(const RowKeys& k, Shift s) const;
    int rows_changed(const ScreenModel& model) const;
    std::optional<Shift> row_shift(const ScreenModel& model);
    void shift_rows(std::string& out, Shift s, Shown fill);
    State state() const { return State{shown_, drawn_, synced_, pen_, term_row_, term_col_}; }
    void restore(const State& s);
    void draw_row(std::string& out, const ScreenModel& model, int row);
    bool erase_tail(std::string& out, const ScreenModel& model, int row, int col);
    int put_run(std::string& out, const ScreenModel& model, int row, int col);
    void put_glyphs(std::string& out, std::uint8_t ch, int count = 1);
    void set_pen(std::string& out, Pen pen);
    void move_to(std::string& out, int row, int col);
    std::string motion(int row, int col) const;
    std::optional<std::string> across(int from_col, int col) const;
    int rewrite_cost(int row, int from, int col, int limit) const;

    TermCaps caps_;
    bool utf8_;
    bool plain_lf_ = false;
    bool known_ = false;
    Motions go_;
    std::array<std::uint16_t, 256> looks_{};  // by PC attribute
    std::vector<Pen> pens_;                   // by look
    std::array<std::string, 256> glyphs_{};
    std::array<Shown, ScreenModel::kCols * ScreenModel::kRows> shown_{};  // by terminal row
    // The model's cells as a row was last drawn whole, so that an unchanged row costs one
    // comparison; a row not drawn whole since the terminal was cleared is not in sync.
    std::array<Cell, ScreenModel::kCols * ScreenModel::kRows> drawn_{};
    std::array<bool, ScreenModel::kRows> synced_{};
    std::optional<Pen> pen_;
    int term_row_ = 0, term_col_ = 0;    // 0: not known; kPending: after the last column
    int rows_ = ScreenModel::kRows;      // the window of the last frame: its height
    bool below_ = false;                 // the terminal has rows below the window
    bool right_ = false;                 // and columns right of it: no wrap after column 80
    int top_ = 1;                        // and the model row at its top
    int tail_ = ScreenModel::kCols + 1;  // of the row being drawn: where its blank end starts
};

}  // namespace platform
