// The console's frames as the terminal gets them, write by write: the prompt never vanishes
// between two frames, a step of the command loop is one write, and the screens are the same
// cells on terminal types that erase in the background colour and on types that do not.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

std::vector<std::string> no_device() {
    return {zuvcfg_path(), "--com1", "/nonexistent/com1", "--com2", "/nonexistent/com2", "1"};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A console on the default screen with its writes logged.
struct Logged {
    explicit Logged(const std::vector<std::string>& env = {}, int rows = 25)
        : t(no_device(), joined(log.env(), env), rows, 80) {}

    // Waits until cond holds and every write logged has arrived; the writes since the last
    // step.
    std::size_t step(const std::function<bool()>& cond) {
        EXPECT_TRUE(t.wait_until([&] { return cond() && complete(); }, 8000)) << t.screen_text();
        t.settle(100);
        std::size_t now = log.frames(t.output()).size(), n = now - taken;
        taken = now;
        return n;
    }
    bool complete() const {
        auto frames = log.frames(t.output());
        std::size_t sum = 0;
        for (const auto& f : frames) sum += f.size();
        return frames.size() == log.sizes().size() && sum == t.output().size();
    }
    // Types keys one at a time, each echoed before the next; the writes of each.
    std::vector<std::size_t> type(const std::string& keys) {
        std::vector<std::size_t> writes;
        int col = t.cursor_col();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            t.send(keys.substr(i, 1));
            writes.push_back(step([&] { return t.cursor_col() == col + static_cast<int>(i) + 1; }));
        }
        return writes;
    }
    std::size_t enter() {
        t.send("\r");
        return step([&] { return t.fresh_prompt(); });
    }

    WriteLog log;
    Terminal t;
    std::size_t taken = 0;
};

// The steps the tests below take at the prompt, with the writes each one took.
struct Steps {
    std::vector<std::size_t> echo;
    std::size_t enter = 0, unchanged = 0, paste = 0, message = 0, resize = 0;
};

Steps run_steps(Logged& c) {
    Terminal& t = c.t;
    Steps s;
    c.step([&] { return t.fresh_prompt(); });
    s.echo = c.type("TXD 10");
    s.enter = c.enter();
    c.type("H");
    s.unchanged = c.enter();
    // more than one read takes: 250 keys, 128 of them on the line, and 50 back spaces
    std::string paste = std::string(250, 'p') + std::string(50, '\x7f');
    int row = t.cursor_row();
    t.send(paste);
    s.paste = c.step([&] { return t.cursor_row() == row + 1 && t.cursor_col() == 7 + 78 - 80; });
    t.send("\x15");  // Ctrl-U
    c.step([&] { return t.fresh_prompt(); });
    t.send("XYZ\r");
    s.message = c.step([&] { return t.screen_text().find("Unrecognized") != std::string::npos; });
    t.send("k");
    c.step([&] { return t.fresh_prompt(); });
    t.send("BLINK\r");
    c.step([&] { return t.fresh_prompt() && t.cell(1, 61).blink; });
    t.send("B 30\r");
    c.step([&] { return t.fresh_prompt() && t.row(13).find(" 30 ") != std::string::npos; });
    std::size_t before = c.log.sizes().size();
    kill(t.pid(), SIGWINCH);
    s.resize = c.step([&] { return c.log.sizes().size() > before; });
    return s;
}

TEST(Frames, PromptRowNeverBlankWhileTheConsoleWaitsForACommand) {
    Logged c;
    run_steps(c);
    // Replays the terminal write by write: once the first prompt is up, the row of the last
    // prompt shows "cmd:" at the end of every write.
    VtScreen replay;
    int prompt_row = 0;
    std::size_t n = 0;
    for (const auto& frame : c.log.frames(c.t.output())) {
        replay.feed(frame);
        ++n;
        if (replay.fresh_prompt()) prompt_row = replay.cursor_row();
        if (prompt_row == 0) continue;
        // the row below the echo says so while the message waits; B 30 moves the prompt down
        bool moved = replay.row(prompt_row + 1).substr(0, 4) == "cmd:";
        EXPECT_TRUE(replay.row(prompt_row).substr(0, 4) == "cmd:" || moved)
            << "after write " << n << ":\n"
            << replay.screen_text();
    }
    EXPECT_GT(prompt_row, 0);
}

TEST(Frames, EachStepOfTheCommandLoopIsOneWrite) {
    Logged c;
    Steps s = run_steps(c);
    EXPECT_EQ(s.echo, std::vector<std::size_t>(6, 1));  // a key, its echo
    EXPECT_EQ(s.enter, 1u);      // Enter on a parameter command to the next prompt
    EXPECT_EQ(s.unchanged, 1u);  // Enter on a command that changes nothing
    EXPECT_EQ(s.paste, 1u);      // 300 keys that came together: only the end of them
    EXPECT_EQ(s.message, 1u);    // a line and its message
    EXPECT_EQ(s.resize, 1u);     // the repaint
}

// Q and Enter typed together with nothing unsaved: the echo, drawn where the cursor and the
// colours already are, and the way out are one write.
TEST(Frames, QuitAtThePromptIsOneWrite) {
    Logged c;
    c.step([&] { return c.t.fresh_prompt(); });
    c.t.send("Q\r");
    ASSERT_EQ(c.t.wait_exit(), 1);
    ASSERT_TRUE(c.t.wait_until([&] { return c.complete(); }));
    auto frames = c.log.frames(c.t.output());
    ASSERT_EQ(frames.size(), c.taken + 1);
    EXPECT_EQ(frames.back().substr(0, 3), "Q\n\r") << ::testing::PrintToString(frames.back());
}

// The same steps on terminal types with and without background colour erase (and repeat,
// erase characters, row and column addresses), as many colours: the same cells throughout.
TEST(Frames, SameCellsWithAndWithoutBackgroundColourErase) {
    struct Case {
        const char* with_bce;
        const char* without;
    } cases[] = {{"xterm-256color", "tmux-256color"}, {"linux", "screen"}, {"xterm", "screen"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.with_bce) + " against " + k.without);
        Logged a({std::string("TERM=") + k.with_bce});
        Logged b({std::string("TERM=") + k.without});
        run_steps(a);
        run_steps(b);
        // at the end of each step, as each terminal drew it
        auto fa = a.log.frames(a.t.output()), fb = b.log.frames(b.t.output());
        ASSERT_EQ(fa.size(), fb.size());
        VtScreen va, vb(25, 80, false);
        for (std::size_t i = 0; i < fa.size(); ++i) {
            va.feed(fa[i]);
            vb.feed(fb[i]);
            ASSERT_EQ(screen_difference(va, vb), "") << "after write " << i + 1;
        }
    }
}

}  // namespace
}  // namespace e2e
