// zuvbench: the figures of the console, each next to its floor or target.
//
//   exchanges     the real zuvcfg against zuvsim, timed from the simulator's frame log, against
//                 the floor of the fixed waits plus 2.083 ms per byte on the line; with
//                 --exe-under-wine PATH, those of zuvcfg.exe under wine alone
//   start-up      launch to the search's message with nothing on either port
//   idle          CPU time over 10 s at the prompt, and peak resident memory
//   terminal      bytes and writes the real zuvcfg sends its pseudo-terminal per case, beside
//                 ncurses drawing the same screens; and CPU per command
//   fleet         --apply to 8 units at once against one unit, and to a unit already up to
//                 date against a write
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/e2e/wine.h"

namespace {

using e2e::LogLine;
using e2e::SimProcess;
using e2e::Terminal;

constexpr double kByteMs = 10.0 * 1000.0 / 4800.0;

// A figure against its floor; with no floor (0), the figure alone.
void row(const char* what, double value, const char* unit, double floor, const char* target) {
    if (floor <= 0) {
        std::printf("%-34s %10.1f %-6s\n", what, value, unit);
        return;
    }
    std::printf("%-34s %10.1f %-6s %10.1f   %-7.3f %s\n", what, value, unit, floor, value / floor,
                target);
}

void type(Terminal& t, const std::string& line) {
    std::size_t before = t.type_line(line);
    t.wait_until(
        [&] {
            return t.output().size() > before && t.fresh_prompt() &&
                   t.screen_text().find("cmd:  " + line) == std::string::npos;
        },
        10000);
}

std::size_t hex_bytes(const std::string& hex) {
    return (hex.size() + 1) / 3;
}

// Span of frames [from, to) against the floor: their wire time plus the waits between them.
void exchange(const char* what, const std::vector<LogLine>& rx, std::size_t from, std::size_t to,
              const std::vector<double>& waits, const char* target) {
    if (to > rx.size() || to - from != waits.size() + 1) {
        std::printf("%-34s (the simulator logged %zu frames, expected %zu)\n", what,
                    rx.size() - from, to - from);
        return;
    }
    double floor = 0;
    for (std::size_t i = from; i < to; ++i)
        floor += kByteMs * static_cast<double>(hex_bytes(rx[i].hex));
    for (double w : waits) floor += w;
    row(what, rx[to - 1].end_ms - rx[from].start_ms, "ms", floor, target);
}

// The console under test, started on the simulator as its COM1 with nothing on COM2.
using Start = std::function<std::unique_ptr<Terminal>(const SimProcess& sim)>;

std::unique_ptr<Terminal> linux_console(const SimProcess& sim) {
    return std::make_unique<Terminal>(std::vector<std::string>{
        e2e::zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent", "1"});
}

// zuvcfg.exe under wine in the prefix of scripts/windows_test.sh, with com2 on its COM2;
// nullptr when COM1 and COM2 cannot be made to lead to the simulators.
Start wine_console(const std::string& exe, const e2e::WineSetup& wine, const SimProcess& com2) {
    return [=, &com2](const SimProcess& sim) -> std::unique_ptr<Terminal> {
        std::string why;
        if (!e2e::map_com(wine, 1, sim.link(), &why) || !e2e::map_com(wine, 2, com2.link(), &why)) {
            std::fprintf(stderr, "zuvbench: %s\n", why.c_str());
            return nullptr;
        }
        auto t = std::make_unique<Terminal>(std::vector<std::string>{wine.wine, exe, "1"});
        t->under_wine(20);
        return t;
    };
}

// The exchanges of the console against their floors; it is left at the prompt.
std::unique_ptr<Terminal> exchanges(const Start& start, const char* target) {
    std::string dir = e2e::temp_dir();
    {
        std::ofstream out(dir + "/ee");  // ZUV module with beacon and CW ID texts in use
        out << "image FF01415004022001020507";
        out << "3C3C000F4750524D432F2F4E4F43414C4C000000FF\n";
        out << "beacon 68656C6C6F\nmorse 4445204E30\n";
    }
    SimProcess sim({"--eeprom", dir + "/ee"});
    std::unique_ptr<Terminal> console = start(sim);
    if (!console) return nullptr;
    Terminal& t = *console;
    t.wait_until([&] { return t.fresh_prompt(); }, 30000);
    auto rx = sim.received();
    exchange("start-up read with both texts", rx, 0, 4, {201, 201, 201}, target);
    type(t, "DISP");
    rx = sim.received();
    exchange("DISP with both texts", rx, 4, 8, {201, 201, 201}, target);
    type(t, "BT a new beacon text");
    type(t, "PERM");
    rx = sim.received();
    exchange("PERM with both texts and read-back", rx, 8, 15,
             {201, 501, 301 + 201, 201 + 201, 201, 201}, target);
    return console;
}

void idle(Terminal& t) {
    long cpu0 = e2e::cpu_ms(t.pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    long cpu = e2e::cpu_ms(t.pid()) - cpu0;
    std::ifstream status("/proc/" + std::to_string(t.pid()) + "/status");
    std::string line;
    long hwm_kb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) hwm_kb = std::stol(line.substr(6));
    std::printf("%-34s %10ld %-6s %10s   %-7s %s\n", "CPU over 10 s idle at the prompt", cpu, "ms",
                "", "", "< 10 ms");
    std::printf("%-34s %10ld %-6s %10s   %-7s %s\n", "peak resident memory", hwm_kb, "KiB", "", "",
                "<= 3686 KiB");
}

void startup_with_device() {
    SimProcess sim({"--type", "zuv"});
    auto start = std::chrono::steady_clock::now();
    Terminal t({e2e::zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent", "1"});
    t.wait_until([&] { return t.fresh_prompt(); }, 10000);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // attention message, 201 ms, read request, 201 ms
    row("start-up to the prompt, ZUV module", ms, "ms", kByteMs * (10 + 9) + 201 + 201, "<= 1.01");
}

void startup_without_device() {
    auto start = std::chrono::steady_clock::now();
    Terminal t({e2e::zuvcfg_path(), "--com1", "/nonexistent/1", "--com2", "/nonexistent/2"});
    t.wait_text("Unable to detect module", 10000);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double floor = 2 * (804 + kByteMs * (10 + 9 + 9));
    row("start-up, no device on either port", ms, "ms", floor, "<= 1.01");
}

// Wall time of one --apply run to the simulators, in milliseconds.
double apply_ms(const std::string& file, const std::vector<std::unique_ptr<SimProcess>>& sims) {
    std::vector<std::string> argv = {e2e::zuvcfg_path(), "--apply", file};
    for (const auto& sim : sims) {
        argv.push_back("--port");
        argv.push_back(sim->link());
    }
    auto start = std::chrono::steady_clock::now();
    e2e::Captured r = e2e::run_capture(argv);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (r.status != 0) std::printf("--apply ended with %d: %s", r.status, r.err.c_str());
    return ms;
}

void fleet() {
    std::string file = e2e::temp_dir() + "/fleet.cfg";
    std::ofstream(file) << "MODE ZUV\nMYC N0ABC-7\nB 30\nBT hello\n";
    std::vector<std::unique_ptr<SimProcess>> one, eight;
    one.push_back(std::make_unique<SimProcess>());
    for (int i = 0; i < 8; ++i) eight.push_back(std::make_unique<SimProcess>());
    double single = apply_ms(file, one);
    double all = apply_ms(file, eight);
    double up_to_date = apply_ms(file, one);
    row("--apply, 1 unit written", single, "ms", 0, "");
    row("--apply, 8 units written at once", all, "ms", single, "<= 1.10");
    row("--apply, 1 unit already up to date", up_to_date, "ms", single, "the read only");
}

}  // namespace

// The screen of the console on a simulated ZUV module after a few edits and a PERM, as text,
// for the README.
void print_screen() {
    SimProcess sim({"--type", "zuv"});
    Terminal t({e2e::zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent", "1"});
    t.wait_until([&] { return t.fresh_prompt(); }, 10000);
    for (const char* line : {"MYC n0abc-9", "VIA wide1-1,wide2-1", "MYS >/", "B 30",
                             "BT zuvcfg on the air", "CW 60", "CWI de n0abc", "PERM", "TXD 30"})
        type(t, line);
    for (int r = 1; r <= 25; ++r) {
        std::string text = t.row(r);
        text.erase(text.find_last_not_of(' ') + 1);
        std::printf("%s\n", text.c_str());
    }
}

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::string(argv[1]) == "--screen") {
        print_screen();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--cpu") {
        bench::cpu_per_command(argc > 2 ? argv[2] : e2e::zuvcfg_path());
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--terminal") {
        bench::terminal_table();
        return 0;
    }
    std::printf("%-34s %10s %-6s %10s   %-7s %s\n", "figure", "measured", "", "floor", "ratio",
                "target");
    if (argc > 2 && std::string(argv[1]) == "--exe-under-wine") {
        std::string why;
        auto wine = e2e::wine_setup(&why);
        if (!wine) {
            std::fprintf(stderr, "zuvbench: %s\n", why.c_str());
            return 1;
        }
        SimProcess com2({"--silent"});
        return exchanges(wine_console(argv[2], *wine, com2), "<= 1.01") ? 0 : 1;
    }
    if (argc > 1 && std::string(argv[1]) == "--fleet") {
        fleet();
        return 0;
    }
    idle(*exchanges(linux_console, "<= 1.01"));
    startup_with_device();
    startup_without_device();
    bench::terminal_table();
    fleet();
    return 0;
}
