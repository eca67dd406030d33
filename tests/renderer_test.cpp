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
