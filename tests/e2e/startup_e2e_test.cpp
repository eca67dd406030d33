// The console on a real terminal with nothing on either port: banner, usage, the search,
// the command loop, and the ways out.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdio>
#include <functional>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

std::vector<std::string> no_device(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com1", "/nonexistent/com1", "--com2",
                                     "/nonexistent/com2"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// Reaches the prompt of the default screen past the search's key wait.
void reach_prompt(Terminal& t) {
    ASSERT_TRUE(t.wait_text("Press any key to continue ...", 8000)) << t.screen_text();
    t.send(" ");
    ASSERT_TRUE(t.wait_text("cmd:", 5000)) << t.screen_text();
    t.settle();
}

TEST(Startup, BannerUsageAndSearchOfBothPorts) {
    Terminal t(no_device());
    ASSERT_TRUE(t.wait_text("Press any key to continue ...", 8000)) << t.screen_text();
    EXPECT_EQ(t.row(1).substr(0, 59),
              "                     ZUV Module / JEX Encoder Configuration");
    EXPECT_EQ(t.row(5).substr(0, 20), "Usage:  zuvcfg <com>");
    EXPECT_EQ(t.row(7).substr(0, 48), "    where <com> is the COM port to use (1 or 2).");
    EXPECT_EQ(t.row(8).substr(0, 61),
              "    If an incorrect argument is given, \"zuvcfg\" searches both");
    // each try says why its port did not answer, wrapping past column 80
    EXPECT_EQ(t.row(12),
              "Reading hardware configuration from COM1 ...  cannot open /nonexistent/com1: No ");
    EXPECT_EQ(t.row(13).substr(0, 22), "such file or directory");
    EXPECT_EQ(t.row(14).substr(0, 47), "Reading hardware configuration from COM2 ...  c");
    EXPECT_EQ(t.row(17).substr(0, 45), "Unable to detect module on either COM port.  ");
    EXPECT_EQ(t.row(18).substr(0, 39), "Ensure device is connected and powered.");
    EXPECT_EQ(t.row(19).substr(0, 39), "Use \"com\" command to select a COM port.");
    EXPECT_EQ(t.row(21).substr(0, 32), "Press any key to continue ...   ");
    // banner in the normal attribute: bright yellow on blue
    CellView c = t.cell(1, 22);
    EXPECT_EQ(c.ch, U'Z');
    EXPECT_EQ(c.fg, 11);
    EXPECT_EQ(c.bg, 4);
    t.send(" ");
    ASSERT_TRUE(t.wait_text("cmd:", 5000)) << t.screen_text();
    EXPECT_FALSE(t.used_altscreen());
}

TEST(Startup, PortArgumentTwoOpensComTwoWithoutUsage) {
    Terminal t(no_device({"2"}));
    ASSERT_TRUE(t.wait_text("COM2 ...  cannot open /nonexistent/com2", 5000)) << t.screen_text();
    EXPECT_EQ(t.output().find("Usage:"), std::string::npos);
    ASSERT_TRUE(t.wait_text("cmd:", 5000));
    EXPECT_EQ(t.screen_text().find("Usage:"), std::string::npos);
    EXPECT_EQ(t.output().find("from COM1"), std::string::npos);
}

TEST(Startup, BadPortArgumentsSearch) {
    for (const char* arg : {"3", "x", "-"}) {
        SCOPED_TRACE(arg);
        Terminal t(no_device({arg}));
        ASSERT_TRUE(t.wait_text("Unable to detect module", 8000)) << t.screen_text();
        EXPECT_NE(t.screen_text().find("Usage:"), std::string::npos);
    }
}

TEST(CommandLoop, UnrecognizedCommandWaitsForAFreshKey) {
    Terminal t(no_device());
    reach_prompt(t);
    // 'k' is typed before the message appears: it must not end the wait.
    t.send("XYZ\rk");
    ASSERT_TRUE(t.wait_text("Unrecognized command.  Press any key to continue ... "))
        << t.screen_text();
    int prompt_row = t.cursor_row();
    t.settle(300);
    EXPECT_NE(t.screen_text().find("Unrecognized command."), std::string::npos);
    EXPECT_EQ(t.cursor_row(), prompt_row);
    t.send("x");
    ASSERT_TRUE(t.wait_until([&] {
        return t.screen_text().find("Unrecognized") == std::string::npos;
    })) << t.screen_text();
}

TEST(CommandLoop, EnterOnAnEmptyLineReadsOnWithoutAPrompt) {
    Terminal t(no_device());
    reach_prompt(t);
    int row = t.cursor_row();
    std::string before = t.screen_text();
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == row + 1; })) << t.screen_text();
    EXPECT_EQ(t.cursor_col(), 1);
    t.send("   \r");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == row + 2; })) << t.screen_text();
    std::string text = t.screen_text();
    EXPECT_EQ(text.find("cmd:"), text.rfind("cmd:"));  // still one prompt
}

TEST(CommandLoop, LineEditingKeys) {
    Terminal t(no_device());
    reach_prompt(t);
    int row = t.cursor_row();
    // type "XZ", go left, insert "Y", Home, Delete: "YZ" ... then Ctrl-U clears all
    t.send("XZ\x1b[DY\x1b[H\x1b[3~");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 8) == "cmd:  YZ"; })) << t.row(row);
    t.send("\x1b[F\x15");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 10) == "cmd:      "; }))
        << t.row(row);
    // a typed é (UTF-8) shows as its own glyph
    t.send("\xc3\xa9");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 8) == "cmd:  \xc3\xa9"; }))
        << t.row(row);
}

TEST(Screen, DefaultScreenGlyphsColoursAndBlink) {
    Terminal t(no_device());
    reach_prompt(t);
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");
    EXPECT_EQ(t.row(1).substr(34, 4), "COM1");
    EXPECT_EQ(t.cell(11, 3).ch, U'\u2514');  // └- POSition
    EXPECT_EQ(t.cell(12, 6).ch, U'\u251C');  // ├- TELEmetry
    for (int col : {3, 35}) {
        CellView c = t.cell(11, col);
        EXPECT_EQ(c.fg, 11) << col;  // bright yellow
        EXPECT_EQ(c.bg, 4) << col;   // blue
        EXPECT_FALSE(c.blink);
    }
    CellView failure = t.cell(1, 61);
    EXPECT_EQ(failure.ch, U'C');
    EXPECT_EQ(failure.fg, 7);  // grey
    EXPECT_EQ(failure.bg, 4);
    EXPECT_FALSE(failure.blink);
    EXPECT_EQ(t.cell(25, 80).bg, 4);  // the whole screen is blue
    t.send("BLINK\r");
    ASSERT_TRUE(t.wait_until([&] { return t.cell(1, 61).blink; })) << t.screen_text();
    EXPECT_EQ(t.cell(1, 61).fg, 11);
    EXPECT_FALSE(t.cell(1, 60).blink);
}

TEST(Screen, RedrawsSendOnlyWhatChanged) {
    Terminal t(no_device());
    reach_prompt(t);
    std::size_t full = t.output().size();
    auto bytes_for = [&](const std::string& line, const std::function<bool()>& done) {
        std::size_t before = t.output().size();
        t.send(line + "\r");
        EXPECT_TRUE(t.wait_until(done)) << t.screen_text();
        t.settle();
        return t.output().size() - before;
    };
    int row = t.cursor_row();
    // H alone changes nothing but the echoed line
    std::size_t unchanged = bytes_for("H", [&] { return t.row(row).substr(0, 8) == "cmd:    "; });
    std::size_t one_item = bytes_for("TXD 10", [&] { return t.row(8).substr(34, 3) == "100"; });
    EXPECT_LT(unchanged, 80u);
    EXPECT_LT(one_item * 10, full);
    std::printf("terminal bytes: start-up %zu, unchanged redraw %zu, one-item change %zu\n", full,
                unchanged, one_item);
}

TEST(Exit, EndOfInputAtThePromptRestoresTheTerminal) {
    Terminal t(no_device());
    reach_prompt(t);
    t.send("\x04");
    auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(t.cursor_visible());
    termios tio{};
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ICANON);
    EXPECT_TRUE(tio.c_lflag & ECHO);
    // the last lines stay on the terminal
    EXPECT_NE(t.screen_text().find("Allowed commands"), std::string::npos);
}

TEST(Exit, SignalsEndTheProgram) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        Terminal t(no_device());
        reach_prompt(t);
        kill(t.pid(), sig);
        auto status = t.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        termios tio{};
        if (sig != SIGHUP) {
            ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
            EXPECT_TRUE(tio.c_lflag & ECHO);
        }
    }
}

TEST(Options, HelpAndVersion) {
    {
        Terminal t({zuvcfg_path(), "--com2", "/dev/null", "--help"}, {"ZUVCFG_COM1=/dev/zero"});
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_NE(t.output().find("--com1 PATH"), std::string::npos);
        EXPECT_NE(t.output().find("COM1 is /dev/zero (ZUVCFG_COM1)\r\n"), std::string::npos)
            << t.output();
        EXPECT_NE(t.output().find("COM2 is /dev/null (--com2)\r\n"), std::string::npos)
            << t.output();
    }
    {
        Terminal t({zuvcfg_path(), "--version"});
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_NE(t.output().find("zuvcfg "), std::string::npos);
        EXPECT_NE(t.output().find(", configuration screen v1.07\r\n"), std::string::npos)
            << t.output();
    }
}

// Usage errors are told on the terminal as it was, before the screen is touched.
TEST(Options, UsageErrorsEndBeforeTheScreen) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {"a trace that cannot be opened",
         {"--trace", "/nonexistent/dir/trace", "1"},
         "zuvcfg: cannot open /nonexistent/dir/trace: No such file or directory\r\n"},
        {"a negative port number", {"-1"}, "zuvcfg: unknown option -1\r\n"},
        {"an unknown short option", {"-z", "1"}, "zuvcfg: unknown option -z\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t(no_device(c.args));
        EXPECT_EQ(t.wait_exit(), 2);
        EXPECT_NE(t.output().find(c.said), std::string::npos) << t.output();
        EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << t.output();
    }
}

}  // namespace
}  // namespace e2e
