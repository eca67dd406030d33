// The console in the page: rows and cursor as the page shows them, keys typed there through
// the key decoder into the line editor, the end asked for by Ctrl-C, and waits that cost no
// processor time.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/web/screen_html.h"
#include "tests/web/js.h"

namespace platform {
namespace {

using web_test::js;
using web_test::js_int;
using web_test::js_later;

class PageConsoleTest : public testing::Test {
  protected:
    void SetUp() override {
        js("zuvWeb.exitRequested = false; zuvWeb.input = []; zuvWeb.rowsSet = 0;"
           "zuvWeb.setRowShown = zuvWeb.setRowShown || zuvWeb.setRow;"
           "zuvWeb.setRow = function (i, h) { zuvWeb.rowsSet++; zuvWeb.setRowShown(i, h); }");
        std::string why;
        con_ = open_terminal(&why);
        ASSERT_TRUE(con_) << why;
    }
    // Keydown events typed on the screen, n ms from now.
    void type_later(int ms, const std::string& events) {
        js_later(ms, "[" + events + "].forEach(function (e) { zuvWeb.typeKey(e); })");
    }
    std::unique_ptr<Console> con_;
};

// The row's text as the page shows it: the markup's characters.
std::string shown_text(int row) {
    return js("zuvWeb.shown.rows[" + std::to_string(row - 1) +
              "].replace(/<[^>]*>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>')"
              ".replace(/&amp;/g, '&')");
}

TEST(PageScreen, EachRunOfOneAttributeIsASpanOfItsClass) {
    ScreenModel m;
    m.set_attr(0x1E);
    m.write_text("AB");
    m.set_attr(0x8F);
    m.write_text("<&>");
    m.set_attr(0x07);
    m.write_glyphs("\xB3\x01");
    EXPECT_EQ(web::row_html(m, 1),
              "<span class=\"a-1e\">AB</span><span class=\"a-8f\">&lt;&amp;&gt;</span>"
              "<span class=\"a-07\">\u2502\u263A" +
                  std::string(73, ' ') + "</span>");
    EXPECT_EQ(web::row_html(m, 2), "<span class=\"a-07\">" + std::string(80, ' ') + "</span>");
    EXPECT_EQ(web::cursor_text(m), "8,1");
}

TEST_F(PageConsoleTest, ThePageShowsEveryRowAndTheCursorAsTheModelHolds) {
    con_->gotoxy(1, 25);
    con_->textattr(0x1E);
    con_->cputs("cmd: <B 30> & more");
    con_->present();
    EXPECT_EQ(shown_text(25), "cmd: <B 30> & more" + std::string(62, ' '));
    EXPECT_EQ(shown_text(1), std::string(80, ' '));
    EXPECT_EQ(js("zuvWeb.shown.cursor"), "19,25");
    // Only what changed is drawn again.
    int before = js_int("zuvWeb.rowsSet");
    con_->gotoxy(3, 2);
    con_->cputs("x");
    con_->present();
    EXPECT_EQ(js_int("zuvWeb.rowsSet"), before + 1);
    EXPECT_EQ(js("zuvWeb.shown.cursor"), "4,2");
}

TEST_F(PageConsoleTest, KeysTypedOnTheScreenEditTheLine) {
    type_later(10,
               "{key: 'b'}, {key: 'x'}, {key: 'Backspace'}, {key: ' '}, {key: '3'}, {key: '0'},"
               "{key: 'Home'}, {key: 'B'}, {key: 'Delete'}, {key: 'End'}, {key: 'ArrowLeft'},"
               "{key: '5'}, {key: 'Enter'}");
    EXPECT_EQ(con_->read_line(40), "B 350");
    // The line before, back with Up; Ctrl-U clears it.
    type_later(10, "{key: 'ArrowUp'}, {key: 'Enter'}");
    EXPECT_EQ(con_->read_line(40), "B 350");
    type_later(10, "{key: 'ArrowUp'}, {key: 'u', ctrlKey: true}, {key: 'Q'}, {key: 'Enter'}");
    EXPECT_EQ(con_->read_line(40), "Q");
}

TEST_F(PageConsoleTest, GlyphsTypedComeInAsTheirCodePageBytes) {
    type_later(10, "{key: '\u00e9'}, {key: '\u20ac'}, {key: 'Enter'}");
    EXPECT_EQ(con_->read_line(40), "\x82?");  // é is 0x82; the euro sign has no glyph
}

TEST_F(PageConsoleTest, KeysTheConsoleHasNoUseForStayWithTheBrowser) {
    EXPECT_EQ(js("zuvWeb.keyBytes({key: 'F5'})"), "");  // null
    EXPECT_EQ(js("zuvWeb.keyBytes({key: 'r', altKey: true})"), "");
    EXPECT_EQ(js("zuvWeb.keyBytes({key: 'Tab', ctrlKey: true})"), "");
    EXPECT_EQ(js("zuvWeb.keyBytes({key: 'e', ctrlKey: true})"), "5");
}

TEST_F(PageConsoleTest, CtrlCEndsTheSessionUnlessAWriteHoldsIt) {
    {
        ExitHold hold(*con_);
        type_later(10, "{key: 'c', ctrlKey: true}");
        long start = monotonic_ms();
        con_->delay_ms(100);  // runs its full time through the request
        EXPECT_GE(monotonic_ms() - start, 100);
    }
    EXPECT_THROW(con_->getch(), ProgramExit);
}

TEST_F(PageConsoleTest, CtrlCEndsAWaitForAKey) {
    type_later(30, "{key: 'c', ctrlKey: true}");
    long start = monotonic_ms();
    EXPECT_THROW(con_->read_line(10), ProgramExit);
    EXPECT_LT(monotonic_ms() - start, 500);
}

TEST_F(PageConsoleTest, WaitingForAKeyOrADelayCostsNoProcessorTime) {
    type_later(300, "{key: 'k'}");
    double cpu = web_test::cpu_ms();
    long start = monotonic_ms();
    EXPECT_EQ(con_->getch(), 'k');
    con_->delay_ms(300);
    EXPECT_GE(monotonic_ms() - start, 590);
    EXPECT_LT(web_test::cpu_ms() - cpu, 30.0);
}

TEST_F(PageConsoleTest, ALoneEscapeIsTheEscapeKeyOnceItsTimeIsUp) {
    js("zuvWeb.pushBytes([0x1b])");
    EXPECT_EQ(con_->getch(), 0x1B);
    js("zuvWeb.pushBytes([0x1b, 0x5b, 0x41])");
    EXPECT_EQ(con_->getch(), kKeyUp);
}

}  // namespace
}  // namespace platform
