// What the renderer sends a terminal: only what changed, colours and glyphs as mapped.
#include "platform/renderer.h"

#include <gtest/gtest.h>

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
    std::string one = r.frame(m);
    EXPECT_EQ(one,
              caps->move(1, 3) + "L");  // same attribute: no colour change; cursor already after it
    r.invalidate();
    EXPECT_GT(r.frame(m).size(), 2000u);  // a repaint of all 2000 cells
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
    EXPECT_NE(out.find(caps->move(24, 1) + "bottom"), std::string::npos);
    EXPECT_TRUE(out.ends_with(caps->move(24, 3))) << out;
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

}  // namespace
}  // namespace platform
