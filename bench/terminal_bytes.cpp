/*
 * Drives the real console on a pseudo-terminal through a series of cases, then has ncurses draw
 * the same screens and prints the two costs side by side. ConsoleRun gathers, for each case, the
 * bytes of every write and a snapshot of the screen after it. run_yardstick hands those snapshots
 * to the ncurses program through a file and adds its counts to the same cases. The cases follow
 * one another on a single console, so each starts from the screen the last one left, and their
 * order matters to both programs. CPU time is measured apart, on consoles without a write log.
 */
#include "bench/terminal_bytes.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace bench {
namespace {

using e2e::CellView;
using e2e::Terminal;
using e2e::VtScreen;
using e2e::WriteLog;

// What a screen showed after one write: every cell and the cursor.
struct Snapshot {
    std::vector<CellView> cells;
    int row = 1, col = 1;
    bool visible = true;
};

// Cells are stored row by row, 80 to a row, with nothing between rows; difference() and
// write_screens() both index by that layout.
Snapshot snapshot(const VtScreen& s) {
    Snapshot out;
    for (int r = 1; r <= s.rows(); ++r)
        for (int c = 1; c <= 80; ++c) out.cells.push_back(s.cell(r, c));
    out.row = s.cursor_row();
    out.col = s.cursor_col();
    out.visible = s.cursor_visible();
    return out;
}

// The first difference between a screen and a snapshot; empty when there is none.
std::string difference(const VtScreen& s, const Snapshot& want) {
    char what[160];
    for (int r = 1; r <= s.rows(); ++r)
        for (int c = 1; c <= 80; ++c) {
            CellView a = s.cell(r, c);
            // Rows and columns count from 1 and the vector from 0: row 2, column 3 is cell (2 - 1)
            // * 80 + 2 = 82.
            const CellView& b = want.cells[static_cast<std::size_t>((r - 1) * 80 + (c - 1))];
            if (a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.blink == b.blink &&
                a.bold == b.bold)
                continue;
            std::snprintf(
                what, sizeof what,
                "row %d col %d: U+%04X %d/%d/%d/%d where zuvcfg showed U+%04X %d/%d/%d/%d", r, c,
                static_cast<unsigned>(a.ch), a.fg, a.bg, a.blink, a.bold,
                static_cast<unsigned>(b.ch), b.fg, b.bg, b.blink, b.bold);
            return what;
        }
    if (s.cursor_row() != want.row || s.cursor_col() != want.col) {
        std::snprintf(what, sizeof what, "cursor at %d,%d where zuvcfg had it at %d,%d",
                      s.cursor_row(), s.cursor_col(), want.row, want.col);
        return what;
    }
    return {};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A program on the pseudo-terminal with its writes logged, its output taken step by step.
class Recorded {
  public:
    Recorded(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
        : term_(argv, joined(log_.env(), env)) {}

    Terminal& term() { return term_; }
    std::size_t writes() const { return log_.sizes().size(); }

    // Waits until cond holds and every logged write has arrived, then until the output has
    // been quiet a while; gives the writes since the last step. false in *ok on a time-out.
    std::vector<std::string> step(const std::function<bool()>& cond, bool* ok = nullptr) {
        bool met = term_.wait_until([&] { return cond() && complete(); }, 5000);
        term_.settle(60);
        // More writes may have come while the output settled, so completeness is checked again
        // before the output is cut into frames.
        term_.wait_until([&] { return complete(); }, 2000);
        if (ok) *ok = met;
        auto frames = log_.frames(term_.output());
        // Only frames not handed out before: with 5 frames and taken_ at 3, the last 2.
        std::vector<std::string> out(frames.begin() + static_cast<long>(taken_), frames.end());
        taken_ = frames.size();
        return out;
    }

  private:
    // The write log and the terminal output are compared both ways: as many frames as logged
    // sizes, and frames that add up to the whole output. With 15 bytes received but frames summing
    // to 10, the step is not complete yet.
    bool complete() const {
        auto frames = log_.frames(term_.output());
        std::size_t sum = 0;
        for (const auto& f : frames) sum += f.size();
        return frames.size() == log_.sizes().size() && sum == term_.output().size();
    }

    // Must stay declared before term_: members are constructed in this order, and term_'s
    // initialiser uses log_.env().
    WriteLog log_;
    Terminal term_;
    std::size_t taken_ = 0;
};

// One case with its costs in both programs. screens holds one snapshot per write of the console,
// so writes equals screens.size(); run_yardstick() fills in the curses counts later.
struct Case {
    const char* name = nullptr;  // nullptr: a step between the cases, drawn but not counted
    bool repaint = false;
    std::vector<Snapshot> screens;
    std::size_t bytes = 0, writes = 0;
    std::size_t curses_bytes = 0, curses_writes = 0;
};

// The first number in schedstat is the time the process has spent on the CPU, in nanoseconds. The
// result is 0 when the file cannot be read.
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

// The console's cases, in the order they run, each with the screen after each of its writes.
class ConsoleRun {
  public:
    explicit ConsoleRun(const std::string& link)
        : con_({e2e::zuvcfg_path(), "--com1", link, "--com2", "/nonexistent", "1"}),
          t_(con_.term()) {}

    std::vector<Case> run();

  private:
    void record(const char* name, const std::vector<std::string>& frames, bool repaint = false);
    void type(const std::string& keys, const char* name);
    void enter(const char* name);

    Recorded con_;
    Terminal& t_;
    // One screen for the whole run. It must be fed the frames of unnamed steps too, or later
    // snapshots would lack what those steps changed.
    VtScreen replay_;
    std::vector<Case> cases_;
};

// Turns the frames of one step into a case. Writes of 10, 5 and 7 bytes give three screens, 22
// bytes and 3 writes; repaint then applies to all three screens.
void ConsoleRun::record(const char* name, const std::vector<std::string>& frames, bool repaint) {
    Case c;
    c.name = name;
    c.repaint = repaint;
    for (const auto& f : frames) {
        replay_.feed(f);
        c.screens.push_back(snapshot(replay_));
        c.bytes += f.size();
    }
    c.writes = frames.size();
    cases_.push_back(std::move(c));
}

// Keys one at a time, each echoed before the next.
void ConsoleRun::type(const std::string& keys, const char* name) {
    std::vector<std::string> frames;
    int row = t_.cursor_row(), col = t_.cursor_col();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        t_.send(keys.substr(i, 1));
        // With the cursor first at column 7, the third key (i = 2) is echoed once the cursor is at
        // column 10 and columns 7 to 9 hold the first three keys. The text must fit on the row it
        // starts on.
        auto f = con_.step([&] {
            return t_.cursor_col() == col + static_cast<int>(i) + 1 &&
                   t_.row(row).substr(static_cast<std::size_t>(col - 1), i + 1) ==
                       keys.substr(0, i + 1);
        });
        frames.insert(frames.end(), f.begin(), f.end());
    }
    record(name, frames);
}

void ConsoleRun::enter(const char* name) {
    t_.send("\r");
    record(name, con_.step([&] { return t_.fresh_prompt(); }));
}

std::vector<Case> ConsoleRun::run() {
    record("first screen, start-up included", con_.step([&] { return t_.fresh_prompt(); }));
    // Taken before the signal: the prompt is already fresh, so only a new write can show that the
    // repaint has happened.
    std::size_t before = con_.writes();
    kill(t_.pid(), SIGWINCH);
    record("full repaint, after a resize", con_.step([&] { return con_.writes() > before; }), true);
    type("TXD 10", "echo of \"TXD 10\", key by key");
    enter("Enter on \"TXD 10\" to the prompt");
    type("H", nullptr);
    enter("unchanged redraw: Enter on \"H\"");
    std::string paste = "BT ";
    while (paste.size() < 128) paste += "pasted text ";
    // The loop adds 12 characters at a time to the first 3 and stops at 135, so the line is cut
    // back to 128.
    paste.resize(128);
    int row = t_.cursor_row();
    t_.send(paste);
    // Typing starts at column 7, so the first row takes 74 characters (columns 7 to 80) and the
    // next begins with paste[74]. The cursor ends at 7 + 128 - 80 = column 55.
    record("a 128-character line, pasted", con_.step([&] {
        return t_.cursor_row() == row + 1 && t_.cursor_col() == 7 + 128 - 80 &&
               t_.row(row + 1).substr(0, 20) == paste.substr(74, 20);
    }));
    t_.send("\x15");  // Ctrl-U: the line empty again
    record(nullptr, con_.step([&] { return t_.fresh_prompt(); }));
    // The beacon text needs a beacon interval; the text then takes two rows where it took
    // one, and the rows below it move down.
    type("B 30", nullptr);
    enter(nullptr);
    t_.send(paste + "\r");
    // The opening quote in the search tells the stored text from the echo of the command, where a
    // space comes before it.
    record("a 128-character BT line and Enter, pasted", con_.step([&] {
        return t_.fresh_prompt() && t_.screen_text().find("\"pasted text") != std::string::npos;
    }));
    return cases_;
}

// CPU time of the console per command on a terminal of its own (no write log): each line
// typed key by key, each key echoed before the next, or sent in one piece; then Enter.
long peak_rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // substr(6) drops "VmHWM:"; std::stol skips the blanks after it and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double cpu_us_per_command(const std::string& program, const std::string& link, bool key_by_key,
                          int commands, long* rss_kb = nullptr) {
    Terminal t({program, "--com1", link, "--com2", "/nonexistent", "1"});
    t.wait_until([&] { return t.fresh_prompt(); }, 10000);
    int row = t.cursor_row();
    int txd = 1;
    while (txd < 25 && t.row(txd).find("TXDelay") == std::string::npos) ++txd;
    // Read after the first prompt, so start-up is left out of the CPU figure.
    long long start = cpu_ns(t.pid());
    for (int i = 0; i < commands; ++i) {
        // The value alternates so that each command changes the field. Were it the same each time,
        // the wait below could be met by the old value before the command had run.
        std::string line = i % 2 ? "TXD 10" : "TXD 20";
        if (key_by_key) {
            for (std::size_t k = 0; k < line.size(); ++k) {
                t.send(line.substr(k, 1));
                t.wait_until([&] { return t.cursor_col() == 7 + static_cast<int>(k) + 1; });
            }
            t.send("\r");
        } else {
            t.send(line + "\r");
        }
        // The field shows ten times the number typed: TXD 20 (even i) is awaited as "200", TXD 10
        // as "100".
        t.wait_until([&] {
            return t.fresh_prompt() && t.cursor_row() == row &&
                   t.row(txd).substr(34, 3) == (i % 2 ? "100" : "200");
        });
    }
    // Read while the console still runs, as its /proc entry goes with it. The peak covers start-up
    // as well.
    if (rss_kb) *rss_kb = peak_rss_kb(t.pid());
    // Nanoseconds to microseconds, then per command: 30,000,000 ns over 200 commands is 150 us.
    return static_cast<double>(cpu_ns(t.pid()) - start) / 1000.0 / commands;
}

// Case borders are not written, only a flat list of screens. run_yardstick() walks the cases in
// the same order to credit each screen to its case.
void write_screens(const std::string& path, const std::vector<Case>& cases) {
    std::ofstream out(path);
    for (const auto& c : cases)
        for (const auto& s : c.screens) {
            out << "screen " << (c.repaint ? 1 : 0) << ' ' << s.row << ' ' << s.col << ' '
                << (s.visible ? 1 : 0) << '\n';
            for (std::size_t i = 0; i < s.cells.size(); ++i) {
                const CellView& v = s.cells[i];
                char cell[48];
                std::snprintf(cell, sizeof cell, "%x,%d,%d,%d", static_cast<unsigned>(v.ch), v.fg,
                              v.bg, (v.blink ? 1 : 0) | (v.bold ? 2 : 0));
                // A newline follows every 80th cell: at i = 79, (i + 1) % 80 is 0.
                out << cell << ((i + 1) % 80 ? ' ' : '\n');
            }
        }
}

// The same screens through ncurses, each drawn on a key, counted case by case.
void run_yardstick(std::vector<Case>& cases) {
    std::string dir = e2e::temp_dir();
    write_screens(dir + "/screens", cases);
    Recorded yard({CURSES_YARDSTICK_BIN, dir + "/screens", dir + "/acks"});
    Terminal& t = yard.term();
    auto acks = [&] {
        std::ifstream in(dir + "/acks");
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };
    std::size_t drawn = 0;
    // The first acknowledgement says that echo is off; a key sent sooner could be echoed and
    // counted as output.
    t.wait_until([&] { return acks() == 1; });
    for (auto& c : cases) {
        for (const auto& s : c.screens) {
            t.send(" ");
            bool ok = false;
            // The file holds one "ready" line plus one line per screen drawn, this one included:
            // for the first screen drawn is 0 and 2 lines are awaited.
            auto frames = yard.step(
                [&] { return acks() == drawn + 2 && difference(t.screen(), s).empty(); }, &ok);
            if (!ok) {
                std::printf(
                    "ncurses did not show screen %zu as zuvcfg did: %s (%zu acks, %zu writes, %zu "
                    "bytes)\n",
                    drawn + 1, difference(t.screen(), s).c_str(), acks(), yard.writes(),
                    t.output().size());
                return;
            }
            ++drawn;
            // The first step also returns what ncurses wrote at start-up, so the first case
            // includes start-up on both sides.
            for (const auto& f : frames) c.curses_bytes += f.size();
            c.curses_writes += frames.size();
        }
    }
    // After its last screen the program waits for one more key before it calls endwin() and exits;
    // those bytes are not counted.
    t.send(" ");
    t.wait_exit();
}

}  // namespace

void terminal_table() {
    e2e::SimProcess sim({"--type", "zuv"});
    ConsoleRun console(sim.link());
    std::vector<Case> cases = console.run();
    double typed_us = cpu_us_per_command(e2e::zuvcfg_path(), sim.link(), true, 200);
    double sent_us = cpu_us_per_command(e2e::zuvcfg_path(), sim.link(), false, 200);
    run_yardstick(cases);
    std::printf("\n%-40s %8s %6s %8s %6s %6s\n", "terminal, xterm-256color, C.UTF-8", "zuvcfg",
                "writes", "ncurses", "writes", "ratio");
    for (const auto& c : cases) {
        if (!c.name) continue;
        // Below 1 the console sent fewer bytes: 300 against 400 gives 0.75. Without an ncurses
        // count the ratio is given as 0 rather than dividing by zero.
        double ratio = c.curses_bytes
                           ? static_cast<double>(c.bytes) / static_cast<double>(c.curses_bytes)
                           : 0.0;
        std::printf("%-40s %6zu B %6zu %6zu B %6zu %6.2f\n", c.name, c.bytes, c.writes,
                    c.curses_bytes, c.curses_writes, ratio);
    }
    std::printf("%-40s %8.1f us\n", "CPU per command, typed key by key", typed_us);
    std::printf("%-40s %8.1f us\n", "CPU per command, line sent at once", sent_us);
}

// Three rounds against one simulator, with a new console for each measurement. The memory figure
// comes from the key-by-key console.
void cpu_per_command(const std::string& program) {
    e2e::SimProcess sim({"--type", "zuv"});
    for (int run = 0; run < 3; ++run) {
        long rss = 0;
        double typed = cpu_us_per_command(program, sim.link(), true, 200, &rss);
        double sent = cpu_us_per_command(program, sim.link(), false, 200);
        std::printf(
            "%s: CPU per command %.1f us typed key by key, %.1f us sent at once; peak "
            "resident memory %ld KiB\n",
            program.c_str(), typed, sent, rss);
    }
}

}  // namespace bench
