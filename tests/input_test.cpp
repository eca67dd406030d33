// Keys from terminal bytes, the edited input line, and the keys, lines and delays of a
// console on a keyboard.
#include <gtest/gtest.h>

#include <deque>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/line_editor.h"

namespace platform {
namespace {

// Feeds the bytes gap_ms apart, then moves the clock a second on. The decoder holds an escape back
// as the possible start of a sequence, so without that last tick the lone escape case would end
// with no key.
std::vector<int> decode(const std::string& bytes, long gap_ms = 0) {
    KeyDecoder d;
    long t = 0;
    // Reading the string as unsigned char keeps 0xC3 at 195; where plain char is signed it would
    // be -61.
    for (unsigned char b : bytes) d.feed(b, t += gap_ms);
    d.tick(t + 1000);
    std::vector<int> keys;
    while (d.has_key()) keys.push_back(d.pop_key());
    return keys;
}

// A byte that breaks a character is read anew: in C3 C3 A9 the first C3 gives '?', and the second
// starts U+00E9, which is 0x82 in code page 437. An escape that cuts a character short drops it
// with no '?'.
TEST(KeyDecoder, SequencesAndText) {
    struct Case {
        const char* name;
        // A hex escape in a literal takes all hex digits that follow it, so a byte before a letter
        // from a to f needs the literal split in two, as in the stray continuation byte case.
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"plain", "ab\r", {'a', 'b', '\r'}},
        {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
        {"SS3 arrows and home", "\x1bOA\x1bOH\x1bOF", {kKeyUp, kKeyHome, kKeyEnd}},
        {"tilde keys",
         "\x1b[3~\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {kKeyDelete, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd}},
        {"modified arrow", "\x1b[1;5C", {kKeyRight}},
        {"unknown sequence is dropped", "\x1b[15~x", {'x'}},
        {"Linux console F1-F5 are no letters", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[Ex", {'x'}},
        {"lone escape", "\x1b", {0x1B}},
        {"escape then a key", "\x1bq", {0x1B, 'q'}},
        {"UTF-8 in code page 437", "\xc3\xa9\xc3\x87\xe2\x94\x80", {0x82, 0x80, 0xC4}},
        {"UTF-8 outside it", "\xe2\x82\xac", {'?'}},
        {"broken UTF-8", "\xc3x", {'?', 'x'}},
        {"broken before its last byte", "\xe2\x82x", {'?', 'x'}},
        {"a lead byte that breaks one", "\xc3\xc3\xa9", {'?', 0x82}},
        {"a stray continuation byte",
         "\x80"
         "a",
         {'?', 'a'}},
        {"past the Basic Multilingual Plane", "\xf0\x9f\x98\x80", {'?'}},
        {"a surrogate", "\xed\xa0\x80", {'?'}},
        {"an overlong form", "\xc1\x81", {'?'}},
        {"escape cuts a character short", "\xc3\x1b[A", {kKeyUp}},
        // The line editor's control keys come as their bytes: Ctrl-A, Ctrl-E, Ctrl-K,
        // Ctrl-U, Ctrl-W, Ctrl-D, Backspace (DEL and BS), Tab.
        {"control keys",
         "\x01\x05\x0b\x15\x17\x04\x7f\x08\t",
         {0x01, 0x05, 0x0B, 0x15, 0x17, 0x04, 0x7F, 0x08, '\t'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes), c.keys);
    }
}

TEST(KeyDecoder, CharacterWaitsForItsLastByte) {
    KeyDecoder d;
    d.feed(0xE2, 0);
    d.feed(0x94, 0);
    // A second would long have released a held escape, but half a character has no such time
    // limit: it stays pending and still completes.
    d.tick(1000);
    EXPECT_FALSE(d.has_key());
    d.feed(0x80, 1000);
    ASSERT_TRUE(d.has_key());
    // E2 94 80 is U+2500, the horizontal box line, which code page 437 has at 0xC4.
    EXPECT_EQ(d.pop_key(), 0xC4);
}

// Each code point read from in, or -1 where the bytes there are no UTF-8 (and reading stops).
std::vector<long> code_points(std::string_view in, bool* cut = nullptr) {
    std::vector<long> out;
    for (std::size_t i = 0; i < in.size();) {
        // A good code point moves i past its bytes, which is what makes the loop advance.
        auto cp = next_code_point(in, &i, cut);
        out.push_back(cp ? static_cast<long>(*cp) : -1);
        // A failed read leaves i where it was, so going on would read the same bytes forever.
        if (!cp) break;
    }
    return out;
}

// The overlong cases spell a value that fits a shorter form: C1 81 would be 0x41, E0 9F BF 0x7FF
// and F0 8F BF BF 0xFFFF. ED A0 80 would be the surrogate 0xD800, and F4 90 80 80 is 0x110000, one
// past the last code point.
TEST(NextCodePoint, TakesUtf8AsTheStandardHasIt) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<long> code_points;
    } cases[] = {
        {"one to four bytes",
         "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80",
         {'a', 0xE9, 0x2500, 0x1F600}},
        {"the ends of each length",
         "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf",
         {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}},
        {"the last code point", "\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"overlong in two bytes", "\xc1\x81", {-1}},
        {"overlong in three", "\xe0\x9f\xbf", {-1}},
        {"overlong in four", "\xf0\x8f\xbf\xbf", {-1}},
        {"a surrogate", "\xed\xa0\x80", {-1}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {-1}},
        {"no lead byte", "\x80", {-1}},
        {"a byte no sequence starts with", "\xf8\x88\x80\x80\x80", {-1}},
        {"a continuation missing", "x\xc3(", {'x', -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(code_points(c.bytes), c.code_points);
    }
}

TEST(NextCodePoint, SaysWhereTheBytesEndInsideACharacter) {
    bool cut = false;
    // E2 announces three bytes and only two are there, so more input could still complete the
    // character.
    EXPECT_EQ(code_points("a\xe2\x94", &cut), (std::vector<long>{'a', -1}));
    EXPECT_TRUE(cut);
    // Here '(' breaks the character, so no further input could mend it. cut is still true from the
    // call before, which makes this also a test that it is set back to false.
    EXPECT_EQ(code_points("\xe2(\x80", &cut), (std::vector<long>{-1}));
    EXPECT_FALSE(cut);
    std::size_t i = 1;
    EXPECT_FALSE(next_code_point("a\xe2\x94", &i));
    EXPECT_EQ(i, 1U);  // unmoved
}

TEST(KeyDecoder, LoneEscapeWaitsForItsTime) {
    KeyDecoder d;
    d.feed(0x1B, 100);
    d.tick(120);
    EXPECT_FALSE(d.has_key());
    // The wait is 50 ms from the escape's own time: 100 + 50 - 120 leaves 30.
    EXPECT_EQ(d.pending_timeout(120), 30);
    d.tick(150);
    ASSERT_TRUE(d.has_key());
    EXPECT_EQ(d.pop_key(), 0x1B);
    // -1 stands for nothing held back, as distinct from 0, a wait that is already over.
    EXPECT_EQ(d.pending_timeout(150), -1);
}

struct Typed {
    LineEditor::Result result;
    std::string line;
    ScreenModel screen;
};

// Runs the keys through a fresh editor on a fresh screen and returns the state at the end. Without
// an Enter among the keys the result stays kEditing, which lets a test look at a line half typed.
Typed type(const std::vector<int>& keys, std::vector<std::string>* history = nullptr,
           std::size_t max = 128) {
    std::vector<std::string> own;
    // Both arms are lvalues of one type, so the editor gets the caller's own vector and not a
    // copy; lines entered in one call can then be recalled in the next.
    LineEditor ed(history ? *history : own);
    Typed t{LineEditor::Result::kEditing, "", {}};
    // The prompt fills six cells, so the first typed character lands in column 7. The columns
    // expected below count from there.
    t.screen.write_text("cmd:  ");
    ed.begin(t.screen, max);
    for (int k : keys) {
        t.result = ed.handle(t.screen, k);
        // Keys after the one that ends the line are not handled.
        if (t.result != LineEditor::Result::kEditing) break;
    }
    t.line = ed.line();
    return t;
}

// A control key's code is its letter's with only the low five bits kept: K is 0x4B, so Ctrl-K is
// 0x0B.
constexpr int kCtrlA = 0x01, kCtrlE = 0x05, kCtrlK = 0x0B, kCtrlW = 0x17;

// For ASCII only: where char is signed, bytes from 0x80 up would become negative keys.
std::vector<int> keys_of(const std::string& s) {
    return std::vector<int>(s.begin(), s.end());
}

// Only leading blanks are dropped; "B 3 " keeps its last one. In the double Ctrl-W case the first
// takes "x" and the two blanks after it, leaving "B 3 ", and the second takes "3 ", leaving "B ".
TEST(LineEditor, Editing) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string line;
    } cases[] = {
        {"plain", keys_of("B 30\r"), "B 30"},
        {"backspace", keys_of("B 300\x7f\r"), "B 30"},
        {"insert after left", {'B', '3', kKeyLeft, ' ', kKeyEnd, '0', '\r'}, "B 30"},
        {"home and delete", {'x', 'B', kKeyHome, kKeyDelete, '\r'}, "B"},
        {"ctrl-u clears before the cursor", {'a', 'b', 0x15, 'B', '\r'}, "B"},
        {"leading blanks dropped", keys_of("   B 1\r"), "B 1"},
        {"tab is a blank", keys_of("B\t7\r"), "B 7"},
        {"control keys ignored", {'B', 0x07, 0x1B, '\r'}, "B"},
        {"ctrl-a and ctrl-e", {'3', kCtrlA, 'B', ' ', kCtrlE, '0', '\r'}, "B 30"},
        // Ctrl-K: from the cursor to the end
        {"ctrl-k deletes to the end",
         {'B', ' ', '3', '0', 'x', 'y', kKeyLeft, kKeyLeft, kCtrlK, '\r'},
         "B 30"},
        {"ctrl-k at the end keeps the line", {'B', ' ', '1', kCtrlK, '\r'}, "B 1"},
        {"ctrl-k at the start empties it", {'x', 'y', kCtrlA, kCtrlK, 'B', '\r'}, "B"},
        // Ctrl-W: the word before the cursor, and the blanks between it and the cursor
        {"ctrl-w deletes the last word", {'B', ' ', '3', ' ', 'x', 'y', kCtrlW, '\r'}, "B 3 "},
        {"ctrl-w takes the blanks after the word",
         {'B', ' ', '3', ' ', 'x', ' ', ' ', kCtrlW, kCtrlW, '\r'},
         "B "},
        {"ctrl-w keeps what follows the cursor",
         {'B', ' ', 'x', 'x', '3', '0', kKeyLeft, kKeyLeft, kCtrlW, '\r'},
         "B 30"},
        {"ctrl-w at the start does nothing", {'B', kCtrlA, kCtrlW, '\r'}, "B"},
        {"ctrl-w deletes a word of one letter", {'B', ' ', '4', kCtrlW, '5', '\r'}, "B 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typed t = type(c.keys);
        EXPECT_EQ(t.result, LineEditor::Result::kDone);
        EXPECT_EQ(t.line, c.line);
    }
}

// What is deleted leaves the echo too, and the cursor stands where the line was cut.
TEST(LineEditor, DeletionsAreEchoed) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        // Reaches past the new end of the line, so that letters left standing there would fail the
        // test: "B 30xy" filled columns 7 to 12, and 11 and 12 must be blank again.
        std::string row;
        // Counted from 1. In the last case "B " stays before the cursor: 6 + 2 + 1 = 9.
        int col;
    } cases[] = {
        {"ctrl-k", {'B', ' ', '3', '0', 'x', 'y', kKeyLeft, kKeyLeft, kCtrlK}, "cmd:  B 30   ", 11},
        {"ctrl-w at the end", {'B', ' ', '3', ' ', 'x', 'y', kCtrlW}, "cmd:  B 3    ", 11},
        {"ctrl-w in the middle",
         {'B', ' ', 'x', 'x', '3', '0', kKeyLeft, kKeyLeft, kCtrlW},
         "cmd:  B 30   ",
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typed t = type(c.keys);
        EXPECT_EQ(t.result, LineEditor::Result::kEditing);
        EXPECT_EQ(t.screen.row_text(1).substr(0, c.row.size()), c.row);
        EXPECT_EQ(t.screen.col(), c.col);
        EXPECT_EQ(t.screen.row(), 1);
    }
}

TEST(LineEditor, BlankLinesReadOnOnTheNextRow) {
    // The empty line moves from row 1 to 2 and the blank one to row 3. Q is typed there in column
    // 1, as the prompt is not repeated, and its Enter moves on to row 4.
    Typed t = type(keys_of("\r   \rQ\r"));
    EXPECT_EQ(t.result, LineEditor::Result::kDone);
    EXPECT_EQ(t.line, "Q");
    EXPECT_EQ(t.screen.row_text(3).substr(0, 1), "Q");
    EXPECT_EQ(t.screen.row(), 4);
}

TEST(LineEditor, RefusesTypingPastTheLimit) {
    std::vector<int> keys(200, 'a');
    // Enter must still work on a full line, after 72 of the 200 letters were refused.
    keys.push_back('\r');
    Typed t = type(keys);
    // Row 1 takes 74 letters after the prompt, 80 cells in all, which leaves 54 for row 2.
    EXPECT_EQ(t.line, std::string(128, 'a'));
    // the echo wrapped onto the next row: 6 + 128 cells
    EXPECT_EQ(t.screen.row_text(2).substr(0, 54), std::string(54, 'a'));
}

TEST(LineEditor, HistoryRecall) {
    std::vector<std::string> history;
    type(keys_of("B 1\r"), &history);
    type(keys_of("PER 2\r"), &history);
    // The first Up gives the newest line, "PER 2", and the second the one before it.
    Typed t = type({kKeyUp, kKeyUp, '\r'}, &history);
    EXPECT_EQ(t.line, "B 1");
    t = type({'x', kKeyUp, kKeyDown, '\r'}, &history);
    EXPECT_EQ(t.line, "x");  // down past the newest gives the draft back
    // The recalled line was longer than the draft, so the blank after x shows that its rest was
    // wiped.
    EXPECT_EQ(t.screen.row_text(1).substr(0, 8), "cmd:  x ");
}

TEST(LineEditor, CtrlDOnAnEmptyLineEndsInput) {
    Typed t = type({0x04});
    EXPECT_EQ(t.result, LineEditor::Result::kEndOfInput);
    EXPECT_EQ(t.screen.row(), 2);  // what follows goes below the prompt
    EXPECT_EQ(t.screen.col(), 1);
    EXPECT_EQ(type({'a', 'b', kKeyHome, 0x04, '\r'}).line,
              "b");  // otherwise it deletes under the cursor
}

// A keyboard console whose pump takes a batch of keys from a list on each call; one that
// waits with none left ends the program, as end of input does.
class ListConsole : public KeyboardConsole {
  public:
    // Each inner vector is what one pump brings; an empty one is a pump that found nothing.
    explicit ListConsole(bool typed, std::deque<std::vector<int>> input)
        : KeyboardConsole(typed), input_(std::move(input)) {}
    void present() override { ++draws; }

    bool more = false;    // what more_input says
    bool ending = false;  // the end was asked for
    int draws = 0, pumps = 0, waits = 0, after_delays = 0;

  private:
    void pump(bool wait) override {
        // Counted before anything can throw, so a pump that ends the program is counted too.
        ++pumps;
        waits += wait ? 1 : 0;
        if (input_.empty()) {
            if (wait) throw ProgramExit{1};
            return;
        }
        for (int k : input_.front()) push_key(k);
        input_.pop_front();
    }
    void take_wake() override {}
    void after_delay() override { ++after_delays; }
    void exit_if_signalled() const override {
        // Stands in for a signal: the test sets ending, and the console's next check throws.
        if (ending) throw ProgramExit{1};
    }
    bool more_input() const override { return more; }

    std::deque<std::vector<int>> input_;
};

TEST(KeyboardConsole, DiscardTakesInputUntilNoneIsLeftAndDrawsNothing) {
    ListConsole con(true, {{'a'}, {'b', 'c'}, {}, {'d'}});
    con.discard_keys();
    // Two batches with keys, then the empty one that ends the discarding; 'd' stays in the list.
    EXPECT_EQ(con.pumps, 3);
    EXPECT_EQ(con.draws, 0);
    EXPECT_EQ(con.getch(), 'd');  // drawn first, then waited for
    EXPECT_EQ(con.draws, 1);
    EXPECT_EQ(con.waits, 1);
}

TEST(KeyboardConsole, KbhitDrawsAndLooksWithoutWaiting) {
    ListConsole con(true, {{}, {'x'}});
    EXPECT_FALSE(con.kbhit());
    EXPECT_TRUE(con.kbhit());
    EXPECT_TRUE(con.kbhit());  // the key is still there, with no pump for it
    EXPECT_EQ(con.pumps, 2);
    // All three calls draw, even the last, which has its key already.
    EXPECT_EQ(con.draws, 3);
    EXPECT_EQ(con.waits, 0);
    EXPECT_EQ(con.getch(), 'x');
}

TEST(KeyboardConsole, LineTakesKeysThatCameTogetherAndLooksForMoreOnlyWhenTold) {
    for (bool more : {false, true}) {
        SCOPED_TRACE(more);
        ListConsole con(true, {{'B', ' '}, {'3', '0', '\r'}});
        con.more = more;
        EXPECT_EQ(con.read_line(20), "B 30");
        // The first pump has to wait either way. With more set, the second batch is fetched by a
        // pump that does not wait; otherwise the console waits again.
        EXPECT_EQ(con.waits, more ? 1 : 2);
    }
}

TEST(KeyboardConsole, CtrlDOnAnEmptyLineIsTheQuitKeyOnlyWhenTyped) {
    ListConsole typed(true, {{0x04}});
    EXPECT_THROW(typed.read_line(20), QuitKey);
    ListConsole piped(false, {{0x04}});
    // A plain try is used because the exit status has to be looked at as well as the exception's
    // type.
    try {
        piped.read_line(20);
        ADD_FAILURE() << "the line was read";
    } catch (const QuitKey&) {
        ADD_FAILURE() << "Ctrl-D on input that is no keyboard is no quit key";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
}

TEST(KeyboardConsole, EveryWaitEndsBeforeDrawingWhenTheEndWasAsked) {
    // Keys are there to be read, so the exceptions come from the check for the end and not from a
    // list that ran out.
    ListConsole con(true, {{'a', '\r'}});
    con.ending = true;
    EXPECT_THROW(con.kbhit(), ProgramExit);
    EXPECT_THROW(con.getch(), ProgramExit);
    EXPECT_THROW(con.discard_keys(), ProgramExit);
    EXPECT_THROW(con.read_line(20), ProgramExit);
    EXPECT_THROW(con.delay_ms(0), ProgramExit);
    EXPECT_EQ(con.draws, 0);
    EXPECT_EQ(con.pumps, 0);
}

TEST(KeyboardConsole, DelayDrawsRunsItsTimeThenTakesWhatCame) {
    // With nothing in the list a waiting pump would throw, so this also shows that a delay does
    // not wait for a key.
    ListConsole con(true, {});
    long long start = monotonic_us();
    con.delay_ms(20);
    // Only a lower bound, as a busy machine may stretch the delay.
    EXPECT_GE(monotonic_us() - start, 20000);
    EXPECT_EQ(con.draws, 1);
    EXPECT_EQ(con.after_delays, 1);
}

}  // namespace
}  // namespace platform
