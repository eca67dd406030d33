// zuvcfg.exe under wine against zuvsim, step by step beside the Linux zuvcfg against a
// simulator of the same type: the same frames on the line with the same waits, the same
// EEPROM written, the same screen cell by cell. Run only by scripts/windows_test.sh, in its
// namespace and prefix (tests/e2e/wine.h); ZUV_WINDOWS_EXE is the exe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/e2e/wine.h"

namespace e2e {
namespace {

// Wine takes a second or more to start a program; every wait is long, and bounded.
constexpr int kStartMs = 30000;
constexpr int kStepMs = 10000;
constexpr int kKeyPauseMs = 20;

// One console with the device on one COM port and, on the other, a pseudo-terminal nothing
// answers on.
struct Side {
    Side(const char* type, int on) : device({"--type", type}), device_com(on) {}
    const std::string& com(int n) const { return n == device_com ? device.link() : other.link(); }
    SimProcess device, other{{"--silent"}};
    int device_com;
    std::unique_ptr<Terminal> t;
    std::size_t rx_before = 0, out_before = 0;
};

class WindowsConsole : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::string why;
        auto w = wine_setup(&why);
        ASSERT_TRUE(w) << why;
        wine_ = *w;
        const char* exe = std::getenv("ZUV_WINDOWS_EXE");
        ASSERT_TRUE(exe) << "ZUV_WINDOWS_EXE is not set: run scripts/windows_test.sh";
        exe_ = exe;
    }

    // The Linux zuvcfg on lin's ports and zuvcfg.exe on win's, with no arguments: the search.
    void start(Side& lin, Side& win) {
        lin.t = std::make_unique<Terminal>(
            std::vector<std::string>{zuvcfg_path(), "--com1", lin.com(1), "--com2", lin.com(2)});
        map_ports(win.com(1), win.com(2));
        win.t = std::make_unique<Terminal>(exe_argv({}));
        win.t->under_wine(kKeyPauseMs);
    }

    void map_ports(const std::string& com1, const std::string& com2) {
        std::string why;
        ASSERT_TRUE(map_com(wine_, 1, com1, &why)) << why;
        ASSERT_TRUE(map_com(wine_, 2, com2, &why)) << why;
    }

    std::vector<std::string> exe_argv(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {wine_.wine, exe_};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    WineSetup wine_;
    std::string exe_;
};

// Done when the console has answered the keys: a fresh prompt with the typed line gone, or
// the text given on the screen.
bool answered(const Side& s, const std::string& keys, const std::string& until) {
    const Terminal& t = *s.t;
    if (t.output().size() <= s.out_before) return false;
    if (!until.empty()) return t.screen_text().find(until) != std::string::npos;
    std::string line = keys.substr(0, keys.find('\r'));
    return t.fresh_prompt() && t.screen_text().find("cmd:  " + line) == std::string::npos;
}

// The frames the devices received since the step began, and the waits between them. The
// waits differ by 100 ms at least, so 50 ms either way still tells any one from another.
void same_frames(const SimProcess& lin, std::size_t lin_from, const SimProcess& win,
                 std::size_t win_from) {
    auto a = lin.received(), b = win.received();
    ASSERT_EQ(b.size() - win_from, a.size() - lin_from);
    for (std::size_t i = 0; i + win_from < b.size(); ++i) {
        const LogLine &x = a[lin_from + i], &y = b[win_from + i];
        EXPECT_EQ(y.name, x.name) << i;
        EXPECT_EQ(y.hex, x.hex) << i;
        if (i == 0) continue;
        int lin_wait = static_cast<int>(x.start_ms - a[lin_from + i - 1].end_ms);
        int win_wait = static_cast<int>(y.start_ms - b[win_from + i - 1].end_ms);
        EXPECT_LT(std::abs(win_wait - lin_wait), 50)
            << y.name << " after " << win_wait << " ms, on Linux after " << lin_wait << " ms";
    }
}

// Waits until both consoles have answered, then the screens must match cell by cell, and
// the frames on both ports too.
void answered_alike(Side& lin, Side& win, const std::function<bool(const Side&)>& done, int ms) {
    for (Side* s : {&lin, &win}) {
        ASSERT_TRUE(s->t->wait_until([&] { return done(*s); }, ms)) << s->t->screen_text();
        s->t->settle(300, 3000);
    }
    EXPECT_EQ(screen_difference(win.t->screen(), lin.t->screen()), "")
        << "under wine:\n"
        << win.t->screen_text() << "on Linux:\n"
        << lin.t->screen_text();
    same_frames(lin.device, lin.rx_before, win.device, win.rx_before);
    EXPECT_EQ(win.other.received().size(), lin.other.received().size());
}

void started(Side& lin, Side& win) {
    answered_alike(
        lin, win, [](const Side& s) { return s.t->fresh_prompt(); }, kStartMs);
}

// Types keys into both consoles and compares their answers.
void step(Side& lin, Side& win, const std::string& keys, const std::string& until = "") {
    SCOPED_TRACE(keys);
    for (Side* s : {&lin, &win}) {
        s->rx_before = s->device.received().size();
        s->out_before = s->t->output().size();
        ASSERT_TRUE(s->t->send(keys));
    }
    answered_alike(
        lin, win, [&](const Side& s) { return answered(s, keys, until); }, kStepMs);
}

// The three cells of the beacon interval's value.
std::u32string beacon_value(const Terminal& t) {
    for (int r = 1; r <= 25; ++r) {
        if (t.row(r).find("Beacon [n]") == std::string::npos) continue;
        return {t.cell(r, 35).ch, t.cell(r, 36).ch, t.cell(r, 37).ch};
    }
    return {};
}

TEST_P(WindowsConsole, SessionMatchesLinuxCellByCell) {
    Side lin(GetParam(), 1), win(GetParam(), 1);
    const std::string eeprom_found = win.device.eeprom_text();
    start(lin, win);
    started(lin, win);
    ASSERT_EQ(win.device.received().size(), 2u);  // the read; COM2 is never tried
    step(lin, win, "B 30\r");                     // shown as unsaved
    step(lin, win, "PERM\r");
    EXPECT_NE(win.device.eeprom_text(), eeprom_found);
    EXPECT_EQ(win.device.eeprom_text(), lin.device.eeprom_text());
    step(lin, win, "DISP\r");
    step(lin, win, "H B\r", "Press any key to continue");
    step(lin, win, "k");
    step(lin, win, "MYC N0ABC-9\r");
    // Line editing through wine's console: Ctrl-W twice, Ctrl-A, then Ctrl-K from the middle
    // and Ctrl-E, which leave "B 45". Keys go one byte at a time, so no escape sequences.
    step(lin, win,
         "9 40 7 7\x17\x17\x01"
         "B \x0b"
         "45\x05\r");
    EXPECT_EQ(beacon_value(*win.t), U"45 ") << win.t->screen_text();
    step(lin, win, "Q\r", "Download prior to quitting?");
    for (Side* s : {&lin, &win}) {
        s->t->send("n\r");
        EXPECT_EQ(s->t->wait_exit(kStepMs), 1);
    }
    EXPECT_TRUE(win.other.received().empty());
}

// The search: nothing answers on COM1, the device does on COM2.
TEST_P(WindowsConsole, SearchFindsTheDeviceOnComTwo) {
    Side lin(GetParam(), 2), win(GetParam(), 2);
    start(lin, win);
    started(lin, win);
    EXPECT_EQ(win.other.received().size(), 3u);  // COM1: attention message, two reads
}

// Standard output is a pipe, not a console: glyphs go out as ASCII stand-ins, as the Linux
// zuvcfg gives them in the C locale, and lines end in CR LF, as Windows text does.
TEST_P(WindowsConsole, ShowPrintsWhatLinuxPrints) {
    SimProcess sim({"--type", GetParam()}), com2({"--silent"});
    Captured lin = run_capture(
        {zuvcfg_path(), "--com1", sim.link(), "--com2", com2.link(), "--show"}, {"LC_ALL=C"});
    ASSERT_NE(lin.out.find("Configuration v1.07"), std::string::npos) << lin.err;
    std::string crlf;
    for (char c : lin.out) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    map_ports(sim.link(), com2.link());
    Captured win = run_capture(exe_argv({"--show"}));
    EXPECT_EQ(win.status, lin.status) << win.err;
    EXPECT_EQ(win.out, crlf);
}

// Commands piped in: the console as lines, the same lines as the Linux zuvcfg's in the C
// locale, ending in CR LF; and the same frames on the line.
TEST_P(WindowsConsole, PipedSessionPrintsWhatLinuxPrints) {
    std::string script = write_file(temp_dir() + "/script", "B 30\nPERM\nDISP\nH B\nQ\n");
    const std::string piped = "exec \"$@\" 1 < \"$0\"";
    SimProcess lin_sim({"--type", GetParam()}), win_sim({"--type", GetParam()}), com2({"--silent"});
    Captured lin = run_capture({"/bin/sh", "-c", piped, script, zuvcfg_path(), "--com1",
                                lin_sim.link(), "--com2", com2.link()},
                               {"LC_ALL=C"});
    ASSERT_NE(lin.out.find("Written and confirmed."), std::string::npos) << lin.out << lin.err;
    std::string crlf;
    for (char c : lin.out) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    map_ports(win_sim.link(), com2.link());
    std::vector<std::string> argv = {"/bin/sh", "-c", piped, script};
    for (const std::string& a : exe_argv({})) argv.push_back(a);
    Captured win = run_capture(argv);
    EXPECT_EQ(win.status, lin.status) << win.err;
    EXPECT_EQ(win.out, crlf);
    auto lin_rx = lin_sim.received(), win_rx = win_sim.received();
    ASSERT_EQ(lin_rx.size(), win_rx.size());
    for (std::size_t i = 0; i < lin_rx.size(); ++i) EXPECT_EQ(lin_rx[i].hex, win_rx[i].hex) << i;
}

INSTANTIATE_TEST_SUITE_P(BothDeviceTypes, WindowsConsole, ::testing::Values("zuv", "jex"));

}  // namespace
}  // namespace e2e
