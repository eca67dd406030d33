// The fault soak: rounds of --apply to eight zuvsim units at once, each unit given one fault at
// a random moment (a late reply, an adapter's latency, stopped and continued, killed, replies
// of garbage, or none), and some rounds zuvcfg itself ended by SIGTERM or SIGKILL. After every
// round each unit holds what it held, or the file's configuration; a unit that no longer holds
// what it held has a backup of that on disk; its line says which, and the exit status agrees.
//
// About two minutes of rounds by default; ZUV_SOAK_ROUNDS=N runs N rounds, ZUV_SOAK_SEED a
// seed of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "config/config.h"
#include "files/config_file.h"
#include "link/framing.h"
#include "sim/device.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/e2e/spawned.h"

namespace e2e {
namespace {

constexpr int kUnits = 8;
const std::string kFile = "MODE ZUV\nB 200\nBT club beacon\nPOS 120\n";

enum class Fault { kNone, kLate, kLatency, kStop, kKilled, kGarbage };
const char* const kFaultNames[] = {"none", "late", "latency", "stop", "killed", "garbage"};

// A ZUV module with a call sign of its own (K, the unit's digit, four letters), random B, POS
// and SSID, and a random beacon text.
sim::Eeprom random_eeprom(std::mt19937& rng, int unit) {
    sim::Eeprom e = sim::default_eeprom(sim::Type::kZuv);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string call = "K" + std::to_string(unit);
    for (int i = 0; i < 4; ++i) call += static_cast<char>('A' + pick(0, 25));
    for (std::size_t i = 0; i < 6; ++i)
        e.image[static_cast<std::size_t>(zuv::img::kEntry0) + i] =
            static_cast<std::uint8_t>(call[i]);
    e.image[zuv::img::kEntry0 + zuv::img::kSsid] = static_cast<std::uint8_t>(pick(0, 15));
    e.image[zuv::img::kBeacon] = static_cast<std::uint8_t>(pick(1, 254));
    e.image[zuv::img::kPosit] = static_cast<std::uint8_t>(pick(1, 254));
    e.image[zuv::img::kMorse] = 0;
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
    int len = pick(1, 40);
    for (int i = 0; i < len; ++i)
        e.beacon += chars[static_cast<std::size_t>(
            pick(0, static_cast<int>(chars.size()) - 2 + (i > 0 && i + 1 < len)))];
    e.morse.clear();
    return e;
}

// The device's configuration as the console holds it after a whole read.
zuv::ConfigState state_of(const sim::Eeprom& e) {
    zuv::ConfigState st;
    std::vector<std::uint8_t> reply = {'A', 'P'};
    reply.insert(reply.end(), e.image.begin() + 4, e.image.end() - 1);
    EXPECT_TRUE(zuv::parse_config_reply(reply, st.device));
    st.type = st.device.device_type();
    std::snprintf(st.device.beacon_text.data(), zuv::kTextSize, "%s", e.beacon.c_str());
    return st;
}

// What a unit holds once the file is written onto e: the image the console sends, the beacon
// text, the CW ID text untouched (its interval is 0).
std::string file_config(const sim::Eeprom& e, const zuv::Script& script) {
    zuv::ConfigState st = state_of(e);
    zuv::apply_script(st, script);
    const auto& m = st.device.image;
    sim::Eeprom out;
    out.image.assign(m.begin(), m.begin() + zuv::img::end_marker(st.device.hop_count()) + 1);
    out.beacon = st.device.beacon_text.data();
    out.morse = e.morse;
    return sim::to_text(out);
}

// The settings lines of a configuration file, its comments left out.
std::string settings(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// Whether the backups folder holds a file of exactly e's settings.
bool backed_up(const std::string& state, const sim::Eeprom& e) {
    std::string want = settings(zuv::config_text(state_of(e), zuv::FileHeader{}).text);
    std::vector<std::string> files = backups_in(state);
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& f) { return settings(read_file(f)) == want; });
}

struct UnitRun {
    Fault fault = Fault::kNone;
    sim::Eeprom before;
    std::string eeprom;  // its file
    std::string link;
    std::unique_ptr<SimProcess> sim;
};

struct Event {
    long at_ms;
    pid_t pid;
    int signal;
};

// The state of each unit's line ("done, written and confirmed", "FAILED: ...", ...).
std::map<std::string, std::string> lines_of(const std::string& out) {
    std::map<std::string, std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(": ");
        if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
}

struct Tally {
    std::map<std::string, int> counts;
    void add(const std::string& what) { ++counts[what]; }
    std::string text() const {
        std::string s;
        for (const auto& [what, n] : counts) s += "  " + what + ": " + std::to_string(n) + "\n";
        return s;
    }
};

// What a unit's line says of it, for the tally and the check.
std::string kind_of(const std::string& line) {
    if (line.empty()) return "no line (zuvcfg killed)";
    if (line == "done, written and confirmed") return "written and confirmed";
    if (line == "done, up to date") return "up to date";
    if (line == "interrupted, not written") return "interrupted, not written";
    if (line.rfind("FAILED: write not confirmed", 0) == 0) return "written, not confirmed";
    if (line.rfind("FAILED: ", 0) == 0) return "read failed, not written";
    return "other: " + line;
}

// The unit after the round against what its line says; empty when they agree.
std::string check_unit(const UnitRun& u, const std::string& kind, const std::string& want,
                       const std::string& state) {
    std::string held = read_file(u.eeprom);
    std::string before = sim::to_text(u.before);
    bool same = held == before, written = held == want;
    // The new image with the old text: a write cut between them (SIGKILL, a device gone).
    sim::Eeprom mix = *sim::from_text(want);
    mix.beacon = u.before.beacon;
    bool cut = held == sim::to_text(mix);
    if ((kind == "written and confirmed" || kind == "up to date") && !written)
        return "called " + kind + " but holds\n" + held;
    if ((kind == "interrupted, not written" || kind == "read failed, not written") && !same)
        return "called " + kind + " but holds\n" + held;
    if (!same && !written && !cut) return "holds neither configuration\n" + held;
    if (!same && !backed_up(state, u.before))
        return "changed, and no backup of what it held:\n" +
               settings(zuv::config_text(state_of(u.before), zuv::FileHeader{}).text);
    if (kind.rfind("other", 0) == 0) return "a line of no known kind: " + kind;
    return {};
}

class Round {
  public:
    Round(std::mt19937& rng, const std::string& file, const zuv::Script& script)
        : rng_(rng), file_(file), script_(script), state_(temp_dir()) {}
    ~Round() {
        std::error_code ec;
        for (const UnitRun& u : units_)
            std::filesystem::remove_all(std::filesystem::path(u.eeprom).parent_path(), ec);
        std::filesystem::remove_all(state_, ec);
    }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    void run(Tally& tally) {
        start_units();
        std::vector<std::string> argv = {zuvcfg_path(), "--apply", file_};
        for (const UnitRun& u : units_) {
            argv.push_back("--port");
            argv.push_back(u.link);
        }
        Spawned apply(argv, {"XDG_STATE_HOME=" + state_});
        int whole = pick(0, 7);  // 0: SIGTERM, 1: SIGKILL to zuvcfg
        if (whole <= 1) events_.push_back({pick(0, 2500), apply.pid(), whole ? SIGKILL : SIGTERM});
        run_events();
        Ended e = apply.wait(40000);
        for (UnitRun& u : units_) u.sim.reset();  // every EEPROM file as it ends
        check(e, whole, tally);
    }

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void start_units() {
        for (int i = 0; i < kUnits; ++i) {
            UnitRun u;
            u.fault = static_cast<Fault>(pick(0, 5));
            u.before = random_eeprom(rng_, i);
            u.eeprom = temp_dir() + "/ee";
            std::ofstream(u.eeprom) << sim::to_text(u.before);
            std::vector<std::string> args = {"--eeprom", u.eeprom};
            std::string at = std::to_string(pick(0, 2500));
            if (u.fault == Fault::kLate)
                args.insert(args.end(), {"--late", std::to_string(pick(150, 700)), "--from", at});
            if (u.fault == Fault::kLatency)
                args.insert(args.end(), {"--latency", std::to_string(pick(50, 500)), "--from", at});
            if (u.fault == Fault::kGarbage) args.insert(args.end(), {"--garbage", "--from", at});
            u.sim = std::make_unique<SimProcess>(args);
            u.link = u.sim->link();
            long when = pick(0, 2500);
            if (u.fault == Fault::kStop) {
                events_.push_back({when, u.sim->pid(), SIGSTOP});
                events_.push_back({when + pick(50, 400), u.sim->pid(), SIGCONT});
            }
            if (u.fault == Fault::kKilled) events_.push_back({when, u.sim->pid(), SIGKILL});
            units_.push_back(std::move(u));
        }
    }

    void run_events() {
        std::sort(events_.begin(), events_.end(),
                  [](const Event& a, const Event& b) { return a.at_ms < b.at_ms; });
        long start = now_ms();
        for (const Event& ev : events_) {
            long wait = start + ev.at_ms - now_ms();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            kill(ev.pid, ev.signal);
        }
    }

    void check(const Ended& e, int whole, Tally& tally) {
        auto lines = lines_of(e.out);
        bool any_failed = false, any_interrupted = false;
        for (const UnitRun& u : units_) {
            std::string kind = kind_of(lines[u.link]);
            tally.add(kind);
            tally.add(std::string("fault ") + kFaultNames[static_cast<int>(u.fault)]);
            any_failed |= kind.rfind("read failed", 0) == 0 || kind.rfind("written, not", 0) == 0;
            any_interrupted |= kind == "interrupted, not written";
            std::string why = check_unit(u, kind, file_config(u.before, script_), state_);
            EXPECT_EQ(why, "") << "unit " << u.link << ", fault "
                               << kFaultNames[static_cast<int>(u.fault)] << ", line \""
                               << lines[u.link] << "\"\n"
                               << e.out << e.err;
        }
        if (e.signal != 0) {
            tally.add("zuvcfg ended by signal " + std::to_string(e.signal));
            EXPECT_TRUE(whole <= 1) << "a signal no one sent: " << e.signal;
            return;
        }
        tally.add("exit status " + std::to_string(e.status));
        if (whole == 0) {
            EXPECT_EQ(e.status, 128 + SIGTERM) << e.out << e.err;
        } else {
            EXPECT_EQ(e.status, any_failed ? 1 : 0) << e.out << e.err;
            EXPECT_FALSE(any_interrupted) << e.out;
        }
    }

  private:
    std::mt19937& rng_;
    std::string file_;
    const zuv::Script& script_;
    std::string state_;
    std::vector<UnitRun> units_;
    std::vector<Event> events_;
};

TEST(FaultSoak, ApplyToEightUnitsUnderFaults) {
    int rounds = 0;
    if (const char* n = std::getenv("ZUV_SOAK_ROUNDS")) rounds = std::atoi(n);
    unsigned seed = 20261226;
    if (const char* s = std::getenv("ZUV_SOAK_SEED")) seed = static_cast<unsigned>(std::atol(s));
    std::string file = temp_dir() + "/club.cfg";
    std::ofstream(file) << kFile;
    zuv::Script script = zuv::read_script(file);
    ASSERT_TRUE(script.ok());
    std::mt19937 rng(seed);
    Tally tally;
    long start = now_ms();
    int done = 0;
    while (rounds > 0 ? done < rounds : now_ms() - start < 120000) {
        SCOPED_TRACE("round " + std::to_string(done) + ", seed " + std::to_string(seed));
        Round round(rng, file, script);
        round.run(tally);
        ++done;
        if (HasFailure()) break;
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
    std::printf("fault soak: %d rounds of %d units in %.1f s, seed %u\n%s", done, kUnits,
                static_cast<double>(now_ms() - start) / 1000.0, seed, tally.text().c_str());
}

}  // namespace
}  // namespace e2e
