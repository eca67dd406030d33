// The parts of the Windows console that touch no console: cells, redraw rectangles, keys.
#include <gtest/gtest.h>

#include <random>

#include "platform/keys.h"
#include "platform/windows/console_window.h"

namespace platform::win {
namespace {

constexpr int kCols = ScreenModel::kCols, kRows = ScreenModel::kRows;

TEST(ConsoleCell, GlyphAndColoursAsTheConsoleTakesThem) {
    const WORD yellow = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    const WORD grey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    struct Case {
        Cell cell;
        WCHAR glyph;
        WORD attr;
    };
    const Case cases[] = {
        {{'A', 0x1E}, L'A', yellow | BACKGROUND_BLUE},
        // the unsaved mark: blink shows as the bright background
        {{'7', 0x9E}, L'7', yellow | BACKGROUND_BLUE | BACKGROUND_INTENSITY},
        {{0xC4, 0x17}, 0x2500, grey | BACKGROUND_BLUE},
        {{0x01, 0x04}, 0x263A, FOREGROUND_RED},
        {{0x00, 0x40}, L' ', BACKGROUND_RED},
        {{0x82, 0x02}, 0x00E9, FOREGROUND_GREEN},
        {{0x7F, 0x70}, 0x2302, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
        {{0xFF, 0x08}, 0x00A0, FOREGROUND_INTENSITY},
    };
    for (const Case& c : cases) {
        CHAR_INFO ci = console_cell(c.cell);
        EXPECT_EQ(ci.Char.UnicodeChar, c.glyph) << "byte " << int(c.cell.ch);
        EXPECT_EQ(ci.Attributes, c.attr) << "attr " << int(c.cell.attr);
    }
}

Cells blank() {
    Cells cells;
    cells.fill(Cell{' ', 0x1E});
    return cells;
}

Cell& at(Cells& cells, int row, int col) {
    return cells[static_cast<std::size_t>(row * kCols + col)];
}

std::vector<Rect> rects_between(const Cells& shown, const Cells& want) {
    std::array<Rect, kRows> out;
    std::size_t n = changed_rects(shown, want, out);
    return std::vector<Rect>(out.begin(), out.begin() + static_cast<long>(n));
}

TEST(ChangedRects, SpansOfTheRowsThatDiffer) {
    Cells shown = blank();
    EXPECT_TRUE(rects_between(shown, shown).empty());

    Cells want = shown;
    at(want, 2, 4).ch = 'x';
    at(want, 7, 1).attr = 0x9E;  // a change of colour alone counts
    at(want, 7, 70).ch = 'y';
    at(want, kRows - 1, kCols - 1).ch = 'z';
    EXPECT_EQ(rects_between(shown, want),
              (std::vector<Rect>{{2, 4, 2, 4}, {7, 1, 7, 70}, {24, 79, 24, 79}}));

    // Rows next to each other with one span go together; apart, or with another span, not.
    want = shown;
    for (int row : {3, 4, 5, 8}) at(want, row, 10).ch = at(want, row, 20).ch = '-';
    at(want, 6, 11).ch = '-';
    EXPECT_EQ(rects_between(shown, want),
              (std::vector<Rect>{{3, 10, 5, 20}, {6, 11, 6, 11}, {8, 10, 8, 20}}));

    want.fill(Cell{'#', 0x17});
    EXPECT_EQ(rects_between(shown, want), (std::vector<Rect>{{0, 0, 24, 79}}));
}

// On random screens: the rectangles written over what is shown give the new screen, and
// each is as narrow as its rows allow.
TEST(ChangedRects, WritingThemGivesTheNewScreen) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Cells shown = blank(), want = blank();
        int changes = static_cast<int>(rng() % 40);
        for (int i = 0; i < changes; ++i)
            at(want, static_cast<int>(rng() % kRows), static_cast<int>(rng() % kCols)).ch =
                static_cast<std::uint8_t>('a' + rng() % 3);
        Cells drawn = shown;
        for (const Rect& r : rects_between(shown, want)) {
            bool left_differs = false, right_differs = false;
            for (int row = r.top; row <= r.bottom; ++row) {
                left_differs |= !(at(shown, row, r.left) == at(want, row, r.left));
                right_differs |= !(at(shown, row, r.right) == at(want, row, r.right));
                for (int col = r.left; col <= r.right; ++col)
                    at(drawn, row, col) = at(want, row, col);
            }
            EXPECT_TRUE(left_differs && right_differs) << "round " << round;
        }
        ASSERT_EQ(drawn, want) << "round " << round;
    }
}

KEY_EVENT_RECORD key(WORD vk, WCHAR ch, bool down = true, WORD repeat = 1) {
    KEY_EVENT_RECORD k{};
    k.bKeyDown = down;
    k.wRepeatCount = repeat;
    k.wVirtualKeyCode = vk;
    k.uChar.UnicodeChar = ch;
    return k;
}

TEST(KeyOf, KeysOfTheLineEditorAndCodePage437) {
    struct Case {
        KEY_EVENT_RECORD event;
        KeyPress want;
    };
    const Case cases[] = {
        {key(VK_UP, 0), {kKeyUp, 1}},
        {key(VK_DOWN, 0), {kKeyDown, 1}},
        {key(VK_LEFT, 0, true, 3), {kKeyLeft, 3}},  // held down: the repeats in one event
        {key(VK_RIGHT, 0), {kKeyRight, 1}},
        {key(VK_HOME, 0), {kKeyHome, 1}},
        {key(VK_END, 0), {kKeyEnd, 1}},
        {key(VK_DELETE, 0), {kKeyDelete, 1}},
        {key(VK_RETURN, L'\r'), {kKeyEnter, 1}},
        {key(VK_BACK, 0x08), {0x08, 1}},
        {key(VK_ESCAPE, 0), {0x1B, 1}},
        {key(VK_ESCAPE, 0x1B), {0x1B, 1}},
        {key('A', L'a'), {'a', 1}},
        {key('D', 0x04), {0x04, 1}},  // Ctrl-D
        // The line editor's other control keys: Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U, Ctrl-W, Tab
        {key('A', 0x01), {0x01, 1}},
        {key('E', 0x05), {0x05, 1}},
        {key('K', 0x0B), {0x0B, 1}},
        {key('U', 0x15), {0x15, 1}},
        {key('W', 0x17), {0x17, 1}},
        {key(VK_TAB, L'\t'), {'\t', 1}},
        {key('C', 0x03), {kCtrlC, 1}},
        {key(VK_DECIMAL, L'.'), {'.', 1}},
        {key(0, 0x00E9), {0x82, 1}},  // é
        {key(0, 0x2500), {0xC4, 1}},  // ─
        {key(0, 0x20AC), {'?', 1}},   // € is not in the code page
        {key(0, 0xD83D), {'?', 1}},   // a character past 16 bits: one '?' for its two halves
        {key(0, 0xDE00), {0, 0}},
        {key(VK_MENU, 0x00E9, false), {0x82, 1}},  // typed as Alt and keypad digits
        {key('A', L'a', false), {0, 0}},
        {key(VK_SHIFT, 0), {0, 0}},
        {key(VK_F1, 0), {0, 0}},
        {key(VK_INSERT, 0), {0, 0}},
    };
    for (const Case& c : cases) {
        KeyPress got = key_of(c.event);
        EXPECT_EQ(got.count, c.want.count)
            << "vk " << c.event.wVirtualKeyCode << " ch " << int(c.event.uChar.UnicodeChar);
        if (c.want.count > 0) {
            EXPECT_EQ(got.key, c.want.key) << "vk " << c.event.wVirtualKeyCode;
        }
    }
}

}  // namespace
}  // namespace platform::win
