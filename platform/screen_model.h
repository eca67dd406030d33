#pragma once
// The 80x25 PC text screen as the console sees it: each cell a code page 437 byte and an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink), a current attribute and a
// cursor. This model is the console's own truth; a terminal back end only mirrors it.
//
// Text written with write_text() acts like a PC console: "\n" moves one row down in the same
// column, "\r" returns to column 1, text wraps after column 80 and the screen scrolls up one
// row at a time when the cursor would pass row 25. write_glyphs() shows every byte as its
// glyph, line feed and carriage return included, for bytes that come from outside.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class ScreenModel {
  public:
    static constexpr int kCols = 80;
    static constexpr int kRows = 25;

    ScreenModel() { clear(); }

    void set_attr(std::uint8_t attr) { attr_ = attr; }
    std::uint8_t attr() const { return attr_; }

    // Fills every cell with a space in the current attribute and homes the cursor.
    void clear();
    // Moves the cursor; columns and rows count from 1. Out-of-range values are clamped.
    void gotoxy(int col, int row);
    int col() const { return col_; }
    int row() const { return row_; }

    void write_text(std::string_view text);
    void write_glyphs(std::string_view bytes);
    // One glyph at the cursor, advancing it with wrap and scroll.
    void put_glyph(std::uint8_t ch);

    const Cell& cell(int col, int row) const { return cells_[index(col, row)]; }
    // The characters of one row, with trailing spaces kept (80 bytes).
    std::string row_text(int row) const;
    // Rows scrolled off the top since the model was made; the line editor uses it to find
    // where its line went after the screen moved up.
    long scroll_count() const { return scrolls_; }

  private:
    static int index(int col, int row) { return (row - 1) * kCols + (col - 1); }
    void line_feed();

    std::array<Cell, kCols * kRows> cells_{};
    std::uint8_t attr_ = 0x07;
    int col_ = 1;
    int row_ = 1;
    long scrolls_ = 0;
};

}  // namespace platform
