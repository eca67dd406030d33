// --apply against devices that answer late, stop or send noise, and a run ended by a signal:
// a unit is written only after a whole read, its backup is on disk before its write, and a
// signal ends no write half-way.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/e2e/spawned.h"

namespace e2e {
namespace {

// K1CALL-7 with B 30 and the beacon text "real text".
const std::string kImage = "FF01415004022001021E003C3C000F4750524D432F2F4B3143414C4C0700FF";
const std::string kEeprom = "image " + kImage + "\nbeacon 7265616C2074657874\nmorse \n";

std::string write_file(const std::string& name, const std::string& text) {
    std::string path = temp_dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A zuvsim that starts with the EEPROM text given (kEeprom) in a file of the test's own.
struct Unit {
    explicit Unit(std::vector<std::string> args = {}, const std::string& start = kEeprom)
        : eeprom(write_file("ee", start)) {
        args.push_back("--eeprom");
        args.push_back(eeprom);
        sim = std::make_unique<SimProcess>(args);
    }
    std::string eeprom;
    std::unique_ptr<SimProcess> sim;
    std::string held() const { return read_file(eeprom); }
    std::size_t frames(const std::string& name) const {
        auto rx = sim->received();
        return static_cast<std::size_t>(
            std::count_if(rx.begin(), rx.end(), [&](const LogLine& l) { return l.name == name; }));
    }
};

std::vector<std::string> apply_argv(const std::string& file, const std::vector<Unit*>& units) {
    std::vector<std::string> argv = {zuvcfg_path(), "--apply", file};
    for (const Unit* u : units) {
        argv.push_back("--port");
        argv.push_back(u->sim->link());
    }
    return argv;
}

const std::string kPos = "MODE ZUV\nPOS 120\n";
// What the device holds once pos.cfg is written: POS 120 in byte 12, the text as it was.
const std::string kPosWritten =
    "image FF01415004022001021E003C78000F4750524D432F2F4B3143414C4C0700FF\n"
    "beacon 7265616C2074657874\nmorse \n";

// A device whose replies come after the waits: the late reply of one request would be read as
// the reply of the next, and its bytes written back as the beacon text. A beacon text that
// stops half-way for 300 ms would be read cut short, and the cut text written back.
TEST(ApplyFaults, LateDeviceIsWrittenNothing) {
    std::string file = write_file("pos.cfg", kPos);
    for (std::vector<std::string> fault : {std::vector<std::string>{"--late", "400"},
                                           {"--late", "450"},
                                           {"--latency", "400"},
                                           {"--pause", "300"}}) {
        SCOPED_TRACE(fault[0] + " " + fault[1]);
        Unit u(fault);
        Captured r = run_capture(apply_argv(file, {&u}));
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(u.sim->link() + ": FAILED: "), std::string::npos) << r.out;
        EXPECT_EQ(u.frames("image message"), 0u);
        EXPECT_EQ(u.held(), kEeprom);
    }
}

// A reply that came says what it was, not that no device answered.
TEST(ApplyFaults, ReplyThatCameButWasNotUnderstoodSaysSo) {
    std::string file = write_file("pos.cfg", kPos);
    struct Case {
        const char* fault;
        const char* line;
    } cases[] = {
        {"--garbage", ": FAILED: the device's reply could not be understood\n"},
        {"--truncated", ": FAILED: the device's reply stopped short\n"},
        {"--silent", ": FAILED: no device answered\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Unit u({c.fault});
        Captured r = run_capture(apply_argv(file, {&u}));
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(u.sim->link() + c.line), std::string::npos) << r.out;
        Captured shown = run_capture({zuvcfg_path(), "--port", u.sim->link(), "--show"});
        EXPECT_EQ(shown.status, 1);
        std::string said = std::string(c.line).substr(10);  // after ": FAILED: "
        EXPECT_NE(shown.err.find("zuvcfg: " + said), std::string::npos) << shown.err;
    }
}

// The device stopped for 250 ms at some moment of the run, then continued: the unit is either
// written and confirmed, its text untouched, or written nothing.
TEST(ApplyFaults, DeviceStoppedAndContinuedDuringTheRun) {
    std::string file = write_file("pos.cfg", kPos);
    for (int at_ms = 50; at_ms <= 1450; at_ms += 200) {
        SCOPED_TRACE("stopped " + std::to_string(at_ms) + " ms after the start");
        Unit u;
        Spawned run(apply_argv(file, {&u}), {"XDG_STATE_HOME=" + temp_dir()});
        std::this_thread::sleep_for(std::chrono::milliseconds(at_ms));
        kill(u.sim->pid(), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        kill(u.sim->pid(), SIGCONT);
        Ended r = run.wait();
        bool written = r.out.find(": done, written and confirmed\n") != std::string::npos;
        EXPECT_EQ(r.status, written ? 0 : 1) << r.out << r.err;
        EXPECT_TRUE(written || r.out.find(": FAILED: ") != std::string::npos) << r.out;
        std::string held = u.held();
        if (written || held != kEeprom) {
            EXPECT_EQ(held, kPosWritten) << r.out;
        }
    }
}

const std::string kClub = "MODE ZUV\nMYC N0ABC-7\nB 200\nBT club beacon\n";
// Image, beacon text, CW ID text (none) of club.cfg written onto kEeprom.
const std::string kClubImage =
    "image FF0141500402200102C8003C3C000F4750524D432F2F4E30414243200700FF";
const std::string kClubBeacon = "beacon 636C756220626561636F6E";

// A signal while one unit is being written and another is still being read: the write runs to
// its end and is confirmed, the other unit is not begun, every unit has its line and the
// summary and the exit status say that the run was interrupted.
TEST(ApplyInterrupted, TheWriteUnderWayEndsAndNoOtherBegins) {
    std::string file = write_file("club.cfg", kClub);
    struct Case {
        int signal;
        const char* name;
    } cases[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit fast;
        // K2CALL-7, whose read takes a second try and a check
        std::string other = kEeprom;
        other.replace(other.find("4B3143"), 6, "4B3243");
        Unit slow({"--answer-second"}, other);
        std::string state = temp_dir();
        Spawned run(apply_argv(file, {&fast, &slow}), {"XDG_STATE_HOME=" + state});
        // attention, read request, beacon text request, attention, image message
        ASSERT_TRUE(fast.sim->wait_frames(5));
        kill(run.pid(), c.signal);
        Ended r = run.wait();
        EXPECT_EQ(r.status, 128 + c.signal) << r.out << r.err;
        EXPECT_NE(r.out.find(fast.sim->link() + ": done, written and confirmed\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(slow.sim->link() + ": interrupted, not written\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("2 units: 1 written and confirmed, 0 up to date, 0 failed, "
                             "1 interrupted (" +
                             std::string(c.name) + ")\n"),
                  std::string::npos)
            << r.out;
        std::string held = fast.held();
        EXPECT_NE(held.find(kClubImage), std::string::npos) << held;
        EXPECT_NE(held.find(kClubBeacon), std::string::npos) << held;
        EXPECT_EQ(slow.held(), other);
        EXPECT_EQ(slow.frames("image message"), 0u);
        EXPECT_EQ(backups_in(state).size(), 2u) << r.err;  // both were read
    }
}

// SIGKILL cannot be held: the backup made before the write is on disk, and it puts the unit
// back as it was.
TEST(ApplyInterrupted, KilledInTheMiddleOfTheWriteTheBackupRestoresTheUnit) {
    Unit u;
    std::string state = temp_dir();
    Spawned run(apply_argv(write_file("club.cfg", kClub), {&u}), {"XDG_STATE_HOME=" + state});
    ASSERT_TRUE(u.sim->wait_frames(5));  // the image; the beacon text comes 501 ms later
    kill(run.pid(), SIGKILL);
    EXPECT_EQ(run.wait().signal, SIGKILL);
    std::vector<std::string> backups = backups_in(state);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(read_file(backups[0]).find("BT real text\n"), std::string::npos)
        << read_file(backups[0]);
    EXPECT_NE(u.held().find(kClubImage), std::string::npos) << "the new image, the old text";
    Captured restored = run_capture(apply_argv(backups[0], {&u}));
    EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_EQ(u.held(), kEeprom);
}

}  // namespace
}  // namespace e2e
