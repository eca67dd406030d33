// What the renderer sends a terminal: only what changed, colours and glyphs as mapped, in
// the fewest bytes; and what a terminal (libvterm) then shows: the model, cell for cell.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.h"
#include "tests/e2e/harness.h"

namespace platform {
namespace {

std::optional<TermCaps> xterm() {
    return TermCaps::load("xterm-256color");
}

TEST(Renderer, SendsOnlyWhatChanged) {
    auto caps = xterm();
    ASSERT_TRUE(caps.has_value());
    Renderer r(*caps, true);
    ScreenModel m;
    m.set_attr(0x1E);
    m.clear();
    m.write_text("hello");
    std::string first = r.frame(m);
    EXPECT_NE(first.find("hello"), std::string::npos);
    EXPECT_EQ(r.frame(m), "");  // nothing changed, the cursor has not moved
    m.gotoxy(3, 1);
    m.write_text("L");
    // same attribute: no colour change; three back spaces are shorter than a cursor address,
    // and after the L the cursor is where the model has it
    EXPECT_EQ(r.frame(m), "\b\b\bL");
    // a repaint clears in the blue of the blanks and sends only the text
    r.invalidate();
    EXPECT_EQ(r.frame(m), caps->attr(0x1E) + "\x1b[H\x1b[2JheLlo\b\b");
}

TEST(Renderer, ColoursAndGlyphs) {
    auto caps = xterm();
    ASSERT_TRUE(caps.has_value());
    // yellow on blue is bright yellow (11) on blue (4); the blink bit is the blink attribute
    std::string normal = caps->attr(0x1E);
    EXPECT_NE(normal.find("\x1b[93m"), std::string::npos) << normal;
    EXPECT_NE(normal.find("\x1b[44m"), std::string::npos) << normal;
    EXPECT_NE(caps->attr(0x9E).find(caps->blink), std::string::npos);
    EXPECT_EQ(caps->attr(0x1E).find(caps->blink), std::string::npos);
    EXPECT_NE(caps->attr(0x17).find("\x1b[37m"), std::string::npos);  // light grey is white

    ScreenModel m;
    m.write_glyphs(std::string_view("\xC4\x10\x1b\xF3", 4));
    Renderer utf8(*caps, true);
    std::string u = utf8.frame(m);
    EXPECT_NE(u.find("\xe2\x94\x80\xe2\x96\xba\xe2\x86\x90\xe2\x89\xa4"),
              std::string::npos);  // ─►←≤
    Renderer ascii(*caps, false);
    std::string a = ascii.frame(m);
    EXPECT_NE(a.find("->?<"), std::string::npos);
    EXPECT_EQ(a.find('\x1b' + std::string("\xF3")), std::string::npos);
}

TEST(Renderer, WindowOnTwentyFourRowsHoldsTheCursorAndRowTwentyFive) {
    struct Case {
        const char* name;
        int cursor_row;
        bool text_on_25;
        int rows;
        int top;
    } cases[] = {
        {"all 25 rows fit", 25, true, 25, 1},
        {"screen ends above row 25", 24, false, 24, 1},
        {"cursor on row 25", 25, false, 24, 2},
        {"text on row 25, cursor above it", 12, true, 24, 2},
        {"cursor on row 1 wins", 1, true, 24, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel m;
        if (c.text_on_25) {
            m.gotoxy(5, 25);
            m.write_text("x");
        }
        m.gotoxy(1, c.cursor_row);
        EXPECT_EQ(window_top(m, c.rows), c.top);
    }
}

TEST(Renderer, FrameOfTwentyFourRowsShowsRowsTwoToTwentyFive) {
    auto caps = xterm();
    ASSERT_TRUE(caps.has_value());
    Renderer r(*caps, true);
    ScreenModel m;
    m.write_text("top\n\r");
    m.gotoxy(1, 25);
    m.write_text("bottom");
    m.gotoxy(3, 25);
    std::string out = r.frame(m, 24);
    EXPECT_EQ(out.find("top"), std::string::npos);
    e2e::VtScreen vt(24, 80);
    vt.feed(out);
    EXPECT_EQ(vt.row(24).substr(0, 7), "bottom ");
    EXPECT_EQ(vt.row(23), std::string(80, ' '));
    EXPECT_EQ(vt.cursor_row(), 24);
    EXPECT_EQ(vt.cursor_col(), 3);
    EXPECT_EQ(r.leave(m), caps->sgr0 + caps->cnorm + caps->move(24, 1) + "\r\n");
}

TEST(Renderer, PaddingOfOldTerminalsIsNeverSent) {
    // vt100 and vt102 pad cup, clear, sgr0, blink and bold with "$<n>"
    for (const char* term : {"vt100", "vt102"}) {
        SCOPED_TRACE(term);
        auto caps = TermCaps::load(term);
        ASSERT_TRUE(caps.has_value());
        ASSERT_NE(caps->cup.find("$<"), std::string::npos);
        EXPECT_EQ(caps->move(2, 3), "\x1b[2;3H");
        Renderer r(*caps, false);
        ScreenModel m;
        for (std::uint8_t attr : {0x1E, 0x17, 0x9E}) {
            m.set_attr(attr);
            m.write_text("ab\n\r");
        }
        m.gotoxy(70, 20);
        std::string out = r.frame(m) + r.too_small(60, 20) + r.frame(m) + r.leave(m);
        EXPECT_EQ(out.find("$<"), std::string::npos) << out;
        EXPECT_NE(out.find("\x1b[20;70H"), std::string::npos) << out;
    }
}

// Each way to fewer bytes, on a terminal that has it, from a screen the renderer knows.
TEST(Renderer, CheapestUpdate) {
    struct Case {
        const char* name;
        const char* term;
        void (*change)(ScreenModel&);
        const char* bytes;
    } cases[] = {
        // line feeds move down; a gap of one unchanged cell is sent again rather than jumped
        {"cells in between", "xterm-256color",
         [](ScreenModel& m) {
             m.gotoxy(1, 3);
             m.write_text("ab cd");
         },
         "\n\nab cd"},
        // only the foreground changes: no reset, no background
        {"attribute part", "xterm-256color",
         [](ScreenModel& m) {
             m.gotoxy(1, 3);
             m.set_attr(0x17);
             m.write_text("x");
             m.set_attr(0x1E);
         },
         "\n\n\x1b[37mx"},
        // a run of one glyph is repeated; the blank before it is sent rather than jumped
        {"repeat", "xterm-256color",
         [](ScreenModel& m) {
             m.gotoxy(2, 3);
             m.write_text(std::string(77, '='));
             m.gotoxy(1, 4);
         },
         "\n\n =\x1b[76b\n\r"},
        // text goes on past the last column onto the next row without a motion
        {"wrap", "xterm-256color",
         [](ScreenModel& m) {
             m.gotoxy(75, 3);
             m.write_text("abcdefghij");
         },
         "\x1b[3;75Habcdefghij"},
        // the end of a row is erased in the blue background where the terminal has bce
        {"erase to end of line", "xterm-256color",
         [](ScreenModel& m) {
             m.gotoxy(3, 2);
             m.write_text("          ");
             m.gotoxy(1, 5);
         },
         "\n  \x1b[K\n\n\n\r"},
        // without bce a blue end of row is sent as blanks, each as itself (no rep either)
        {"no erase without bce", "tmux-256color",
         [](ScreenModel& m) {
             m.gotoxy(3, 2);
             m.write_text("    ");
             m.gotoxy(7, 2);
         },
         "\n      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caps = TermCaps::load(c.term);
        ASSERT_TRUE(caps.has_value());
        Renderer r(*caps, true);
        r.set_plain_line_feed(true);
        ScreenModel m;
        m.set_attr(0x1E);
        m.clear();
        m.gotoxy(3, 2);
        m.write_text("some text.");
        m.gotoxy(1, 1);
        r.frame(m);
        c.change(m);
        EXPECT_EQ(r.frame(m), c.bytes);
    }
}

// The colours a terminal shows for a PC attribute: ANSI indices, bold for a bright colour
// where there are only eight, the terminal's own colours where it has none.
e2e::CellView expected(const Cell& c, const TermCaps& caps, bool utf8) {
    static constexpr int kAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    e2e::CellView v;
    v.ch = utf8 ? cp437_to_unicode(c.ch) : static_cast<char32_t>(cp437_to_ascii(c.ch));
    int fg = kAnsi[c.attr & 0x0F];
    if (fg >= 8 && caps.colors < 16 && !caps.bold.empty()) {
        v.bold = true;
        fg -= 8;
    } else if (fg >= 8 && caps.colors < 16) {
        fg -= 8;
    }
    if (!caps.setaf.empty()) v.fg = fg;
    if (!caps.setab.empty()) v.bg = kAnsi[(c.attr >> 4) & 0x07];
    v.blink = (c.attr & 0x80) && !caps.blink.empty();
    return v;
}

// Rows of text that move down or up (a text above them grew or shrank by rows) move on the
// terminal by inserting or deleting lines above them, and only the text that changed is
// sent; a terminal without the operation gets the rows drawn again.
TEST(Renderer, RowsThatMoveAreMovedByLines) {
    struct Case {
        const char* name;
        const char* term;
        int rows;  // of the terminal
        int by;    // rows the text moves down (up when negative)
        const char* op;
        std::size_t at_most;  // bytes
    } cases[] = {
        {"down one", "xterm-256color", 25, 1, "\x1b[L", 40},
        {"down three", "xterm-256color", 25, 3, "\x1b[3L", 40},
        {"up two", "xterm-256color", 25, -2, "\x1b[2M", 40},
        // without bce the inserted line is in the terminal's colours and is filled in blue
        {"down one, no bce", "tmux-256color", 25, 1, "\x1b[L", 120},
        // below the screen a larger terminal shows nothing of it: the line inserted pushes a
        // blank row off the screen
        {"down one, taller terminal", "xterm-256color", 30, 1, "\x1b[L", 40},
        {"no such operation", "vt100", 25, 1, nullptr, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caps = TermCaps::load(c.term);
        ASSERT_TRUE(caps.has_value());
        Renderer r(*caps, true);
        ScreenModel m;
        m.set_attr(0x1E);
        m.clear();
        auto rows_from = [&](int first) {
            for (int i = 0; i < 12; ++i) {
                m.gotoxy(1, first + i);
                m.write_text("row " + std::to_string(i) + " of the screen, with some words in it");
            }
        };
        rows_from(8);
        m.gotoxy(1, 1);
        e2e::VtScreen vt(c.rows, 80, caps->bce);
        vt.feed(r.frame(m, c.rows));
        m.clear();
        rows_from(8 + c.by);
        m.gotoxy(1, 1);
        std::string out = r.frame(m, c.rows);
        vt.feed(out);
        if (c.op)
            EXPECT_NE(out.find(c.op), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("\x1b[L"), std::string::npos) << out;
        EXPECT_LE(out.size(), c.at_most) << out;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                e2e::CellView want = expected(m.cell(col, row), *caps, true);
                e2e::CellView got = vt.cell(row, col);
                ASSERT_TRUE(got.ch == want.ch && got.fg == want.fg && got.bg == want.bg)
                    << "row " << row << " col " << col;
            }
        for (int row = 26; row <= c.rows; ++row) EXPECT_EQ(vt.row(row), std::string(80, ' '));
    }
}

// Copies count rows of the model from row `from` to row `to`, cell by cell, as a screen
// drawn again with a row more or less above them has them.
void move_rows(ScreenModel& m, int from, int to, int count) {
    std::vector<Cell> cells;
    for (int row = from; row < from + count; ++row)
        for (int col = 1; col <= ScreenModel::kCols; ++col) cells.push_back(m.cell(col, row));
    std::uint8_t attr = m.attr();
    m.gotoxy(1, to);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        m.gotoxy(static_cast<int>(i % ScreenModel::kCols) + 1,
                 to + static_cast<int>(i / ScreenModel::kCols));
        m.set_attr(cells[i].attr);
        m.put_glyph(cells[i].ch);
    }
    m.set_attr(attr);
}

// One random change of the model: text, a run of one glyph, blanks, a clear, a scroll, rows
// moved up or down.
void scramble(ScreenModel& m, std::mt19937& rng) {
    static constexpr std::uint8_t kAttrs[] = {0x1E, 0x1E, 0x1E, 0x17, 0x9E, 0x07, 0x1F, 0x4E, 0x70};
    static constexpr std::uint8_t kGlyphs[] = {'a', 'Z', '0', ' ', ' ', '=', 0xC4, 0xB3, 0xF3, '-'};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    m.set_attr(pick(8) ? kAttrs[pick(9)] : static_cast<std::uint8_t>(rng()));
    m.gotoxy(1 + pick(80), 1 + pick(25));
    switch (pick(8)) {
        case 0:
        case 1:
            for (int i = pick(12); i >= 0; --i) m.put_glyph(kGlyphs[pick(10)]);
            break;
        case 2:
            m.write_glyphs(std::string(static_cast<std::size_t>(1 + pick(90)),
                                       static_cast<char>(kGlyphs[pick(10)])));
            break;
        case 3:
            m.write_text(std::string(static_cast<std::size_t>(1 + pick(80)), ' '));
            break;
        case 4:
            if (pick(4) == 0) m.clear();
            break;
        case 5:
            m.gotoxy(1 + pick(80), 25);
            m.write_text("end\n\r");
            break;
        case 6: {
            int by = 1 + pick(5), from = 1 + pick(20);
            int to = pick(2) ? from + by : std::max(1, from - by);
            int count = std::min(1 + pick(20), 25 - std::max(from, to));  // clear of the last cell
            move_rows(m, from, to, count);
            break;
        }
        default:
            m.gotoxy(78, 25);
            m.write_glyphs("xyz");  // the bottom-right cell, then a scroll
            break;
    }
    m.gotoxy(1 + pick(80), 1 + pick(25));
}

// Frames of random changes, each fed to libvterm (erasing as the type says), on terminal types
// with and without bce,
// repeat, erase characters and column and row addresses; now and then the terminal is
// scribbled over and the renderer told so, or the window changes between 25 and 24 rows, or
// between 80 and 100 columns (where nothing wraps after column 80).
TEST(Renderer, TerminalShowsTheModelCellForCell) {
    struct Case {
        const char* term;
        bool utf8;
    } cases[] = {
        {"xterm-256color", true}, {"tmux-256color", true}, {"linux", true},  {"screen", true},
        {"xterm-color", false},   {"vt220", false},        {"vt100", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        auto caps = TermCaps::load(c.term);
        ASSERT_TRUE(caps.has_value());
        ASSERT_TRUE(caps->eat_newline);  // libvterm waits at the last column as these do
        Renderer r(*caps, c.utf8);
        r.set_plain_line_feed(true);
        ScreenModel m;
        m.set_attr(0x1E);
        m.clear();
        e2e::VtScreen vt(25, 80, caps->bce);
        std::mt19937 rng(14);
        int rows = 25, cols = 80;
        for (int frame = 0; frame < 600; ++frame) {
            for (int i = static_cast<int>(rng() % 6); i >= 0; --i) scramble(m, rng);
            if (frame % 37 == 36) {
                vt.feed("\x1b[0;31;5m\x1b[2J\x1b[5;5Hgarbage");
                r.invalidate();
            }
            if (frame % 53 == 52) {
                rows = rows == 25 ? 24 : 25;
                vt.resize(rows, cols);
            }
            if (frame % 71 == 70) {
                cols = cols == 80 ? 100 : 80;
                vt.resize(rows, cols);
            }
            std::string out = r.frame(m, rows, cols);
            vt.feed(out);
            int top = window_top(m, rows);
            for (int row = 1; row <= rows; ++row)
                for (int col = 1; col <= 80; ++col) {
                    e2e::CellView want = expected(m.cell(col, row + top - 1), *caps, c.utf8);
                    e2e::CellView got = vt.cell(row, col);
                    ASSERT_TRUE(got.ch == want.ch && got.fg == want.fg && got.bg == want.bg &&
                                got.blink == want.blink && got.bold == want.bold)
                        << "frame " << frame << " row " << row << " col " << col << ": U+"
                        << std::hex << static_cast<unsigned>(got.ch) << std::dec << " " << got.fg
                        << "/" << got.bg << "/" << got.blink << "/" << got.bold << " for U+"
                        << std::hex << static_cast<unsigned>(want.ch) << std::dec << " " << want.fg
                        << "/" << want.bg << "/" << want.blink << "/" << want.bold << " after "
                        << ::testing::PrintToString(out);
                }
            ASSERT_EQ(vt.cursor_row(), m.row() - top + 1) << "frame " << frame;
            ASSERT_EQ(vt.cursor_col(), m.col()) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace platform
