// The console on a real terminal with nothing on either port: banner, usage, the search,
// the command loop, and the ways out.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// Both ports get paths that cannot be opened, so each try fails with a reason the tests know. The
// extra arguments come last, which is where a port number such as "2" goes.
std::vector<std::string> no_device(std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com1", "/nonexistent/com1", "--com2",
                                     "/nonexistent/com2"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// Reaches the prompt of the default screen past the search's key wait.
void reach_prompt(Terminal& t) {
    // A failed ASSERT here leaves only this helper; the calling test goes on from its next line.
    ASSERT_TRUE(t.wait_text("Press any key to continue ...", 8000)) << t.screen_text();
    t.send(" ");
    ASSERT_TRUE(t.wait_text("cmd:", 5000)) << t.screen_text();
    t.settle();
}

TEST(Startup, BannerUsageAndSearchOfBothPorts) {
    Terminal t(no_device());
    ASSERT_TRUE(t.wait_text("Press any key to continue ...", 8000)) << t.screen_text();
    // Rows and columns count from 1, but substr counts from 0: the 21 spaces put the Z in column
    // 22, the cell looked at further down.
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
    // The label fills 46 columns, so the 47th character is the first letter of COM2's own reason.
    // For COM1 the label and a reason of 56 characters make 102, which is one full row of 80 and
    // the 22 checked on row 13.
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
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 5000)) << t.screen_text();
    // The screen is drawn on the terminal's ordinary buffer; the text that must still be there
    // after the program ends depends on this.
    EXPECT_FALSE(t.used_altscreen());
    // the search ends on COM1: its reason stays below the prompt
    EXPECT_EQ(t.row(t.cursor_row() + 1).substr(0, 56),
              "cannot open /nonexistent/com1: No such file or directory")
        << t.screen_text();
}

TEST(Startup, PortArgumentTwoOpensComTwoWithoutUsage) {
    Terminal t(no_device({"2"}));
    ASSERT_TRUE(t.wait_text("COM2 ...  cannot open /nonexistent/com2", 5000)) << t.screen_text();
    // output() is everything the program has sent, so a usage text that was drawn and then
    // overwritten would be found as well. The check of screen_text() below covers only what is
    // still showing.
    EXPECT_EQ(t.output().find("Usage:"), std::string::npos);
    ASSERT_TRUE(t.wait_text("cmd:", 5000));
    EXPECT_EQ(t.screen_text().find("Usage:"), std::string::npos);
    EXPECT_EQ(t.output().find("from COM1"), std::string::npos);
}

// The screen says only "Comm Link FAILURE"; the reason stays on the row below the prompt
// until the next command, and comes again with the next port that fails.
TEST(Startup, TheReasonAPortFailedStaysBelowThePrompt) {
    Terminal t({zuvcfg_path(), "--com1", "/nonexistent", "--com2", "/nonexistent/com2", "1"});
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); })) << t.screen_text();
    t.settle();
    EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
    const int prompt = t.cursor_row();
    // On a terminal of 25 rows the prompt must stand above the last one, or there is no row below
    // it for the reason.
    ASSERT_LT(prompt, 25);
    const std::string reason = "cannot open /nonexistent: No such file or directory";
    // The whole row is compared: 51 characters of reason and 29 spaces, so remains of earlier text
    // to its right would fail the test.
    EXPECT_EQ(t.row(prompt + 1), reason + std::string(80 - reason.size(), ' '));
    EXPECT_EQ(t.cell(prompt + 1, 1).fg, 11);  // in the normal attribute
    EXPECT_EQ(t.cell(prompt + 1, 1).bg, 4);
    // "cmd:  " takes six columns, so an empty line has its cursor in column 7; writing the reason
    // below must not move it.
    EXPECT_EQ(t.cursor_col(), 7);
    // typing does not take it away; the command does
    t.send("B 3");
    ASSERT_TRUE(t.wait_until([&] { return t.row(prompt).substr(0, 9) == "cmd:  B 3"; }));
    EXPECT_EQ(t.row(prompt + 1).substr(0, reason.size()), reason);
    t.send("\r");
    ASSERT_TRUE(t.wait_until([&] {
        return t.fresh_prompt() && t.screen_text().find("cannot open") == std::string::npos;
    })) << t.screen_text();
    // Checked a second time when the output has settled, in case the end of the redraw puts the
    // reason back.
    t.settle();
    EXPECT_EQ(t.screen_text().find("cannot open"), std::string::npos) << t.screen_text();
    // COM 2 fails to open too: its own reason
    t.send("COM 2\r");
    ASSERT_TRUE(t.wait_until(
        [&] {
            return t.fresh_prompt() &&
                   t.row(t.cursor_row() + 1).find("cannot open /nonexistent/com2: ") == 0;
        },
        8000))
        << t.screen_text();
}

// A reply that came and was no whole configuration is named there too, at start-up and after
// DISP; Comm Link FAILURE stays the screen's word for it.
TEST(Startup, AReplyNotUnderstoodIsNamedBelowThePrompt) {
    for (const char* fault : {"--garbage", "--truncated"}) {
        SCOPED_TRACE(fault);
        // Declared before the terminal and so destroyed after it: the simulator outlives the
        // console that uses its link.
        SimProcess sim({fault});
        Terminal t({zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent/com2", "1"});
        ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
        t.settle();
        EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
        const std::string said = std::string(fault) == "--garbage"
                                     ? "the device's reply could not be understood"
                                     : "the device's reply stopped short";
        EXPECT_EQ(t.row(t.cursor_row() + 1).find(said), 0u) << t.screen_text();
        // DISP makes the console ask the device again. The simulator still has the same fault, so
        // the same words must appear.
        t.send("DISP\r");
        ASSERT_TRUE(t.wait_until(
            [&] { return t.fresh_prompt() && t.row(t.cursor_row() + 1).find(said) == 0; }, 8000))
            << t.screen_text();
    }
}

TEST(Startup, BadPortArgumentsSearch) {
    // A number out of range, a letter and a lone dash all lead to the search with its usage text.
    // "-1" is different: it is taken for an unknown option and ends the program with status 2.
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
    // Gives a wrongly accepted 'k' time to take the message away; both the text and the cursor
    // must still be in place afterwards.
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
    // An empty line only moves the cursor down to column 1 of the next row; a redraw would have
    // brought a prompt.
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == row + 1; })) << t.screen_text();
    EXPECT_EQ(t.cursor_col(), 1);
    // A line of blanks counts as empty too, so the cursor goes one row further, to row + 2.
    t.send("   \r");
    ASSERT_TRUE(t.wait_until([&] { return t.cursor_row() == row + 2; })) << t.screen_text();
    std::string text = t.screen_text();
    // First and last occurrence are at the same place, so no second prompt was written.
    EXPECT_EQ(text.find("cmd:"), text.rfind("cmd:"));  // still one prompt
}

TEST(CommandLoop, LineEditingKeys) {
    Terminal t(no_device());
    reach_prompt(t);
    int row = t.cursor_row();
    // type "XZ", go left, insert "Y", Home, Delete: "YZ" ... then Ctrl-U clears all
    t.send("XZ\x1b[DY\x1b[H\x1b[3~");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 8) == "cmd:  YZ"; })) << t.row(row);
    // The cursor is still at the start after Home, so End comes first; with the cursor behind the
    // Z, Ctrl-U has the whole line to its left.
    t.send("\x1b[F\x15");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 10) == "cmd:      "; }))
        << t.row(row);
    // Ctrl-W takes the last word; Ctrl-A, Right and Ctrl-K all after "B"
    t.send("B 3 junk\x17");
    // The blanks after "B 3" are part of the comparison, since they show that "junk" was wiped
    // from the screen and not just from the line.
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 12) == "cmd:  B 3   "; }))
        << t.row(row);
    t.send("\x01\x1b[C\x0b");
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 12) == "cmd:  B     "; }))
        << t.row(row);
    // Ctrl-A goes to column 7 and Right to column 8, just behind the "B"; Ctrl-K erases from there
    // and leaves the cursor where it is.
    EXPECT_EQ(t.cursor_col(), 8);
    t.send("\x15");
    // a typed é (UTF-8) shows as its own glyph
    t.send("\xc3\xa9");
    // substr counts bytes: six for "cmd:  " and two for the é, which fills a single column.
    ASSERT_TRUE(t.wait_until([&] { return t.row(row).substr(0, 8) == "cmd:  \xc3\xa9"; }))
        << t.row(row);
}

TEST(Screen, DefaultScreenGlyphsColoursAndBlink) {
    Terminal t(no_device());
    reach_prompt(t);
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");
    // Offset 34 is column 35, where the right-hand values begin.
    EXPECT_EQ(t.row(1).substr(34, 4), "COM1");
    EXPECT_EQ(t.cell(11, 3).ch, U'\u2514');  // └- POSition
    EXPECT_EQ(t.cell(12, 6).ch, U'\u251C');  // ├- TELEmetry
    for (int col : {3, 35}) {
        CellView c = t.cell(11, col);
        EXPECT_EQ(c.fg, 11) << col;  // bright yellow
        EXPECT_EQ(c.bg, 4) << col;   // blue
        EXPECT_FALSE(c.blink);
    }
    // The first letter of "Comm Link FAILURE", grey until BLINK is typed.
    CellView failure = t.cell(1, 61);
    EXPECT_EQ(failure.ch, U'C');
    EXPECT_EQ(failure.fg, 7);  // grey
    EXPECT_EQ(failure.bg, 4);
    EXPECT_FALSE(failure.blink);
    EXPECT_EQ(t.cell(25, 80).bg, 4);  // the whole screen is blue
    t.send("BLINK\r");
    ASSERT_TRUE(t.wait_until([&] { return t.cell(1, 61).blink; })) << t.screen_text();
    // BLINK changes the colour along with the blinking, from grey 7 to bright yellow 11. The blank
    // in column 60 must stay steady, so the attribute starts exactly with the text.
    EXPECT_EQ(t.cell(1, 61).fg, 11);
    EXPECT_FALSE(t.cell(1, 60).blink);
}

TEST(Screen, RedrawsSendOnlyWhatChanged) {
    Terminal t(no_device());
    reach_prompt(t);
    // Counts all bytes since the program started: banner, search and the first full screen.
    std::size_t full = t.output().size();
    // Returns the bytes sent from typing a line until the output has settled. It uses EXPECT
    // because a failing ASSERT returns without a value, which a function with a result cannot do.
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
    // "TXD 10" appears on the screen as 100, in columns 35 to 37 of row 8.
    std::size_t one_item = bytes_for("TXD 10", [&] { return t.row(8).substr(34, 3) == "100"; });
    EXPECT_LT(unchanged, 80u);
    // One changed item must cost less than a tenth of the start-up: with 5000 bytes for that,
    // fewer than 500.
    EXPECT_LT(one_item * 10, full);
    std::printf("terminal bytes: start-up %zu, unchanged redraw %zu, one-item change %zu\n", full,
                unchanged, one_item);
}

TEST(Screen, PaddedTerminalTypesShowTheSameScreen) {
    // The reference screen, on the harness's default terminal type; each padded type gets the same
    // command and must end with the same text and cursor row.
    Terminal ref(no_device());
    reach_prompt(ref);
    ref.send("TXD 10\r");
    ASSERT_TRUE(ref.wait_until([&] { return ref.row(8).substr(34, 3) == "100"; }));
    ref.settle();
    for (const char* term : {"vt100", "vt102"}) {
        SCOPED_TRACE(term);
        Terminal t(no_device(), {std::string("TERM=") + term});
        reach_prompt(t);
        t.send("TXD 10\r");
        ASSERT_TRUE(t.wait_until([&] {
            return t.fresh_prompt() && t.row(8).substr(34, 3) == "100";
        })) << t.screen_text();
        t.settle();
        EXPECT_EQ(t.screen_text(), ref.screen_text());
        EXPECT_EQ(t.cursor_row(), ref.cursor_row());
        // Terminfo writes a delay as "$<5>" inside a sequence. It is an instruction to the sending
        // program, and would show as stray text if it were passed on as it stands.
        EXPECT_EQ(t.output().find("$<"), std::string::npos);
    }
}

// The longest screen: the JEX encoder with a path and its beacon text on two rows puts the
// prompt on row 25.
void run_onto_row_25(Terminal& t) {
    // The order matters to the waits: each command is followed by a text its redraw brings, so the
    // next one is not typed into a screen still changing.
    t.send("VIA WIDE1-1\r");
    ASSERT_TRUE(t.wait_text("(4-7)")) << t.screen_text();
    t.send("B 1\r");
    ASSERT_TRUE(t.wait_text("BText <text>")) << t.screen_text();
    t.send("BT one two three four five six seven eight nine ten eleven\r");
    // The closing quote tells the redrawn beacon text from the echo of the typed command, which
    // has none.
    ASSERT_TRUE(t.wait_text("eleven\"")) << t.screen_text();
    t.settle();
}

TEST(Screen, TwentyFourRowsShowAWindowThatHoldsTheCursor) {
    Terminal big(no_device());
    Terminal small(no_device(), {}, 24, 80);
    reach_prompt(big);
    reach_prompt(small);
    // the default screen ends above row 25: rows 1-24
    EXPECT_TRUE(small.fresh_prompt()) << small.screen_text();
    // With the prompt above row 25 the small window starts at the top, and its rows are those of
    // the big terminal unshifted.
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(small.row(r), big.row(r)) << r;
    run_onto_row_25(big);
    run_onto_row_25(small);
    // The comparison below rests on this: only a prompt on row 25 makes the small window move down
    // by one.
    ASSERT_EQ(big.cursor_row(), 25) << big.screen_text();
    // now rows 2-25, prompt on the last row
    EXPECT_TRUE(small.fresh_prompt()) << small.screen_text();
    EXPECT_EQ(small.cursor_row(), 24);
    // Shifted by one: row 1 of the small terminal is row 2 of the big one, and its row 24 is row
    // 25.
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(small.row(r), big.row(r + 1)) << r;
    EXPECT_EQ(small.cell(24, 1).bg, 4);
}

TEST(Screen, ResizeFromTwentyFiveRowsToTwentyFourAndBack) {
    Terminal t(no_device());
    reach_prompt(t);
    run_onto_row_25(t);
    ASSERT_EQ(t.cursor_row(), 25) << t.screen_text();
    std::string title = t.row(1), separator = t.row(2);
    t.resize(24, 80);
    // With one row fewer the title scrolls out and the separator takes row 1, while the prompt
    // stays in view on row 24.
    ASSERT_TRUE(t.wait_until([&] { return t.row(1) == separator && t.fresh_prompt(); }))
        << t.screen_text();
    EXPECT_EQ(t.cursor_row(), 24);
    t.resize(25, 80);
    // Growing again must bring back the title, so the hidden row has to be kept or redrawn from
    // what the program holds.
    ASSERT_TRUE(t.wait_until([&] { return t.row(1) == title && t.fresh_prompt(); }))
        << t.screen_text();
    EXPECT_EQ(t.cursor_row(), 25);
    EXPECT_EQ(t.row(2), separator);
}

TEST(Exit, EndOfInputAtThePromptRestoresTheTerminal) {
    Terminal t(no_device());
    reach_prompt(t);
    t.send("\x04");
    auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value());
    // An ordinary end has status 1, here and after a signal or an answer of "n"; help and version
    // give 0, usage errors 2.
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(t.cursor_visible());
    termios tio{};
    // The master side still reports the line settings after the program has gone. ICANON and ECHO
    // show that line input and echo were given back.
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ICANON);
    EXPECT_TRUE(tio.c_lflag & ECHO);
    // the last lines stay on the terminal
    EXPECT_NE(t.screen_text().find("Allowed commands"), std::string::npos);
}

TEST(Exit, CtrlDAtThePromptActsAsQ) {
    Terminal t(no_device());
    reach_prompt(t);
    // An unsent change is what makes the difference: without one, Ctrl-D ends the program with no
    // question, as in the test above.
    t.send("B 30\r");
    ASSERT_TRUE(t.wait_until([&] {
        return t.row(13).find(" 30 ") != std::string::npos && t.fresh_prompt();
    })) << t.screen_text();
    int row = t.cursor_row();
    t.send("\x04");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?")) << t.screen_text();
    EXPECT_EQ(t.row(row + 1).substr(0, 42), "Parameters changed without sending to ZUV.");
    EXPECT_EQ(t.row(row + 2).substr(0, 46), "  Download prior to quitting?  (Yes/No/Cancel)");
    t.send("c\r");  // back to the prompt, the change kept
    // The cursor must be back on the same row, so the question has left the screen no longer than
    // before.
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt() && t.cursor_row() == row; }))
        << t.screen_text();
    EXPECT_EQ(t.cell(13, 35).fg, 7);  // still marked unsaved
    // Cancel did not settle the matter, so the second Ctrl-D has to ask again; "n" then ends the
    // program without sending.
    t.send("\x04");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?")) << t.screen_text();
    t.send("n\r");
    // wait_exit() gives an optional, and an empty one does not equal 1, so a program that has not
    // ended fails here too.
    EXPECT_EQ(t.wait_exit(), 1);
    termios tio{};
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ECHO);
}

TEST(Exit, SignalsEndTheProgram) {
    struct Case {
        const char* name;
        int sig;          // sent with kill
        const char* key;  // or typed
    } cases[] = {
        {"SIGTERM", SIGTERM, nullptr}, {"SIGINT", SIGINT, nullptr}, {"SIGHUP", SIGHUP, nullptr},
        {"SIGQUIT", SIGQUIT, nullptr}, {"Ctrl-\\", 0, "\x1c"},      {"Ctrl-C", 0, "\x03"},
    };
    // A case with a key types it through the terminal; the others send the signal straight to the
    // process. Both ways must lead to an exit status of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t(no_device());
        reach_prompt(t);
        if (c.key)
            t.send(c.key);
        else
            kill(t.pid(), c.sig);
        auto status = t.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        termios tio{};
        // After a hangup only the exit status is checked, since that signal normally means the
        // terminal is gone.
        if (c.sig != SIGHUP) {
            ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
            EXPECT_TRUE(tio.c_lflag & ECHO);
            EXPECT_TRUE(tio.c_lflag & ICANON);
            // the terminal's own colours are back after the last blue background
            const std::string& out = t.output();
            // Compares last positions: the reset of character set and attributes must come after
            // the last switch to a blue background. If no reset was sent while blue was, rfind
            // gives npos for it, so the reset is also looked for on the screen's earlier output.
            EXPECT_GT(out.rfind("\x1b(B\x1b[m"), out.rfind("\x1b[44m"));
        }
    }
}

TEST(Exit, AnEscapingFaultRestoresTheTerminalBeforeItsReason) {
    const char* asan = std::getenv("ASAN_OPTIONS");  // the preload comes before the runtime
    // Switches off the sanitizer's demand to be loaded first, which a preloaded library would
    // break. Options already set are kept behind a colon: "detect_leaks=0" gives
    // "verify_asan_link_order=0:detect_leaks=0".
    std::string asan_options = std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                               (asan ? std::string(":") + asan : "");
    // Starting with port 1 keeps the throwing path unopened until COM 2 is typed, so the fault
    // strikes with the screen up and the terminal's settings changed.
    Terminal t(
        {zuvcfg_path(), "--com1", "/nonexistent/com1", "--com2", "/nonexistent/throw-on-open", "1"},
        {std::string("LD_PRELOAD=") + FAULT_OPEN_LIB, asan_options});
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
    t.send("COM 2\r");
    EXPECT_EQ(t.wait_exit(), 1);
    termios tio{};
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ECHO);
    const std::string& out = t.output();
    std::size_t reason = out.find("zuvcfg: injected fault opening /nonexistent/throw-on-open");
    // Has to stop the test: npos is larger than any position, so a missing reason would pass the
    // comparison below.
    ASSERT_NE(reason, std::string::npos) << out;
    EXPECT_GT(reason, out.rfind("\x1b(B\x1b[m"));  // after the terminal's own colours
}

TEST(Options, HelpAndVersion) {
    {
        // One port is set by the environment and the other by an option, so the help must name
        // both sources.
        Terminal t({zuvcfg_path(), "--com2", "/dev/null", "--help"}, {"ZUVCFG_COM1=/dev/zero"});
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_NE(t.output().find("--com1 PATH"), std::string::npos);
        // The program's newline arrives as "\r\n" because the terminal adds the carriage return on
        // output.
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
        // Without a single escape byte in the output, no colour, cursor or clearing sequence can
        // have been sent.
        EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << t.output();
    }
}

}  // namespace
}  // namespace e2e
