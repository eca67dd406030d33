/*
 * Each test drives a fresh screen model through text, cursor and attribute calls, then reads back
 * cells, rows and the cursor. Positions are 1-based, columns to 80 and rows to 25, and cells are
 * addressed column first.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ScreenModel, LineFeedAndCarriageReturnActSeparately) {
    ScreenModel m;
    // After "ab" the column is 3, so "cd" fills columns 3 and 4 of row 2.
    m.write_text("ab\ncd\rx");
    EXPECT_EQ(m.row_text(1).substr(0, 2), "ab");
    // "\n" keeps the column, "\r" returns to column 1
    EXPECT_EQ(m.row_text(2).substr(0, 4), "x cd");
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.col(), 2);
}

TEST(ScreenModel, WrapsAfterColumn80) {
    ScreenModel m;
    m.gotoxy(79, 1);
    m.write_text("abc");
    EXPECT_EQ(m.cell(79, 1).ch, 'a');
    EXPECT_EQ(m.cell(80, 1).ch, 'b');
    EXPECT_EQ(m.cell(1, 2).ch, 'c');
    EXPECT_EQ(m.col(), 2);
}

TEST(ScreenModel, ScrollsAtRow25InTheCurrentAttribute) {
    ScreenModel m;
    m.set_attr(0x1E);
    m.clear();
    m.write_text("top");
    m.gotoxy(1, 25);
    m.write_text("last");
    m.set_attr(0x17);
    m.write_text("\n\rnew");
    EXPECT_EQ(m.row_text(24).substr(0, 4), "last");
    EXPECT_EQ(m.row_text(25).substr(0, 3), "new");
    // Column 10 lies past "new", so its 0x17 can only come from the scroll's fill, not from
    // written text.
    EXPECT_EQ(m.cell(10, 25).attr, 0x17);
    EXPECT_NE(m.row_text(1).substr(0, 3), "top");
    EXPECT_EQ(m.scroll_count(), 1);
}

TEST(ScreenModel, ClearFillsWithCurrentAttribute) {
    ScreenModel m;
    m.set_attr(0x1E);
    m.write_text("zz");
    m.clear();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(m.cell(c, r), (Cell{' ', 0x1E}));
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.row(), 1);
}

TEST(ScreenModel, GlyphsShowControlBytes) {
    ScreenModel m;
    // The same bytes given to write_text would move the cursor.
    m.write_glyphs(std::string_view("\n\r\x1b", 3));
    EXPECT_EQ(m.cell(1, 1).ch, '\n');
    EXPECT_EQ(m.cell(2, 1).ch, '\r');
    EXPECT_EQ(m.cell(3, 1).ch, 0x1B);
    EXPECT_EQ(m.row(), 1);
}

}  // namespace
}  // namespace platform
