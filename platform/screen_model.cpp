/*
 * Keeps the cells row by row in one array, with a cursor that clamping, wrapping and scrolling
 * hold inside it. Both write functions go through put_glyph(), and line_feed() is the one place
 * that scrolls.
 */
#include "platform/screen_model.h"

#include <algorithm>

namespace platform {

void ScreenModel::clear() {
    cells_.fill(Cell{' ', attr_});
    col_ = 1;
    row_ = 1;
}

void ScreenModel::gotoxy(int col, int row) {
    col_ = std::clamp(col, 1, kCols);
    row_ = std::clamp(row, 1, kRows);
}

void ScreenModel::line_feed() {
    if (row_ < kRows) {
        ++row_;
        return;
    }
    // The ranges overlap, but a forward copy to lower indexes reads each cell before it is
    // overwritten.
    std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', attr_});
    ++scrolls_;
}

void ScreenModel::put_glyph(std::uint8_t ch) {
    cells_[index(col_, row_)] = Cell{ch, attr_};
    if (col_ < kCols) {
        ++col_;
        return;
    }
    // The wrap is immediate: a glyph at column 80 of row 25 scrolls at once.
    col_ = 1;
    line_feed();
}

void ScreenModel::write_text(std::string_view text) {
    for (char c : text) {
        if (c == '\n')
            line_feed();
        else if (c == '\r')
            col_ = 1;
        else
            put_glyph(static_cast<std::uint8_t>(c));
    }
}

void ScreenModel::write_glyphs(std::string_view bytes) {
    for (char c : bytes) put_glyph(static_cast<std::uint8_t>(c));
}

std::string ScreenModel::row_text(int row) const {
    std::string out;
    for (int c = 1; c <= kCols; ++c) out += static_cast<char>(cell(c, row).ch);
    return out;
}

}  // namespace platform
