// The real console against zuvsim: what the device receives, when, and what the screen shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// Runs the real console in a terminal against one or two simulated devices and checks both ends of
// the link: the frames the simulator logged, with their times, and the text and colours on the
// screen. The simulator starts first, because its link is the port path given to the console. A
// test then waits for a fresh prompt before it looks at the log or the screen, since the prompt
// marks the end of the startup exchange. Frame indexes run from the start of the console's
// session, so startup's frames count in every later check of the log.
std::vector<std::string> names(const std::vector<LogLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.name);
    return out;
}

// Milliseconds from the end of frame i-1 on the line to the start of frame i.
double gap(const std::vector<LogLine>& rx, std::size_t i) {
    // i must be at least 1 and below rx.size(), as nothing here checks it; callers assert the
    // frame list or its length first.
    return rx[i].start_ms - rx[i - 1].end_ms;
}

// The simulator times frames by when it reads them, so a loaded machine blurs a wait by
// some milliseconds either way; the exact waits are checked on the virtual clock. The
// waits differ by 100 ms at least, so these bounds still tell any one from another.
#define EXPECT_WAIT(rx, i, ms)                     \
    do {                                           \
        EXPECT_GE(gap(rx, i), (ms)-15.0) << (i);   \
        EXPECT_LE(gap(rx, i), (ms) + 25.0) << (i); \
    } while (0)

std::vector<std::string> console_on(const std::string& com1, const std::string& com2,
                                    const char* port) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com1", com1, "--com2", com2};
    // A null port leaves the argument out, so the console has to find the device itself, trying
    // COM1 and then COM2.
    if (port) argv.push_back(port);
    return argv;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test's later checks
// still run and report on whatever the screen holds.
void at_prompt(Terminal& t, int ms = 5000) {
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, ms)) << t.screen_text();
}

// Types a line and waits for the screen drawn after its command: the echoed line is gone
// and a fresh prompt stands.
void type(Terminal& t, const std::string& line) {
    std::size_t before = t.type_line(line);
    ASSERT_TRUE(t.wait_until(
        [&] {
            // All three conditions are needed: output past the mark rules out the prompt that
            // stood before typing, the fresh prompt shows the command has ended, and the missing
            // echo shows the screen was redrawn.
            return t.output().size() > before && t.fresh_prompt() &&
                   t.screen_text().find("cmd:  " + line) == std::string::npos;
        },
        5000))
        << t.screen_text();
}

TEST(DeviceStartup, ReadsTheDeviceOnComOne) {
    SimProcess sim({"--type", "zuv"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    EXPECT_EQ(t.row(1).substr(0, 25), "  ZUV Configuration v1.07");
    EXPECT_EQ(t.row(1).substr(65, 12), "Comm Link OK");
    auto rx = sim.received();
    ASSERT_EQ(names(rx), (std::vector<std::string>{"attention message", "read request"}));
    // A wait of 201 passes from 186 to 226 ms.
    EXPECT_WAIT(rx, 1, 201.0);
}

TEST(DeviceStartup, ReadsTheTextsWithTheirWaits) {
    std::string dir = temp_dir();
    {
        // image with beacon 5 and CW ID 7, and both texts, in the EEPROM file
        std::ofstream out(dir + "/ee");
        // The texts are stored as hex of their characters: 68 65 6C 6C 6F is the "hello" looked
        // for on the screen below.
        out << "image FF014150040220010205073C3C000F4750524D432F2F4E4F43414C4C0000FF\n"
            << "beacon 68656C6C6F\nmorse 4445204E30\n";
    }
    SimProcess sim({"--eeprom", dir + "/ee"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    auto rx = sim.received();
    ASSERT_EQ(names(rx), (std::vector<std::string>{"attention message", "read request",
                                                   "beacon text request", "CW ID text request"}));
    // Starts at 1 because each gap looks back one frame; four frames give three waits.
    for (std::size_t i = 1; i < rx.size(); ++i) EXPECT_WAIT(rx, i, 201.0);
    EXPECT_NE(t.screen_text().find("\"hello\""), std::string::npos);
    EXPECT_NE(t.screen_text().find("\"DE N0\""), std::string::npos);
}

TEST(DeviceStartup, TraceRecordsTheLine) {
    SimProcess sim({"--type", "zuv"});
    std::string trace = temp_dir() + "/trace";
    std::vector<std::string> argv = console_on(sim.link(), "/nonexistent", "1");
    // Goes in after the program's path, which must stay first in argv.
    argv.insert(argv.begin() + 1, {"--trace", trace});
    Terminal t(argv);
    at_prompt(t);
    // The console is still running here, so this also requires the trace to reach the disk while
    // the session is open, not just at exit.
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("COM1 -> read request         | FF 04 52 45 41 44 E0 2A 2A | ..READ.**"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("COM1 -> attention message"), std::string::npos);
    EXPECT_NE(all.find("COM1 <- received             | 41 50 04"), std::string::npos) << all;
}

TEST(DeviceStartup, ComTwoOnlyTriesComOneTwice) {
    SimProcess silent({"--silent"});
    SimProcess sim({"--type", "jex"});
    // No port is named, so the silent COM1 is tried before COM2.
    Terminal t(console_on(silent.link(), sim.link(), nullptr));
    at_prompt(t, 8000);
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");
    EXPECT_EQ(t.row(1).substr(34, 4), "COM2");
    auto rx1 = silent.received();
    ASSERT_EQ(names(rx1),
              (std::vector<std::string>{"attention message", "read request", "read request"}));
    EXPECT_WAIT(rx1, 1, 201.0);
    // The second read follows an unanswered one after twice the usual wait; 387 to 427 ms cannot
    // be mistaken for the 201 ms wait.
    EXPECT_WAIT(rx1, 2, 402.0);
    EXPECT_EQ(names(sim.received()),
              (std::vector<std::string>{"attention message", "read request"}));
}

TEST(DeviceStartup, AnswersOnlyTheSecondRead) {
    SimProcess sim({"--answer-second"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos);
    // The attention message, the read left unanswered and the read that is answered.
    EXPECT_EQ(sim.received().size(), 3u);
}

TEST(DeviceStartup, PortInUseByAnotherProgram) {
    SimProcess sim;
    Terminal first(console_on(sim.link(), "/nonexistent", "1"));
    // The first console must be at its prompt, with the port already open, before the second one
    // starts.
    at_prompt(first);
    Terminal second(console_on(sim.link(), "/nonexistent", "1"));
    EXPECT_TRUE(second.wait_text("in use by another program", 5000)) << second.screen_text();
}

TEST(DeviceEdits, ShowUnsavedThenPermWritesThem) {
    SimProcess sim({"--type", "zuv"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    for (const char* line : {"MYC n0abc-9", "VIA wide1-1,wide2-2", "B 30", "BT hello, world"})
        type(t, line);
    EXPECT_EQ(t.row(3).substr(34, 7), "N0ABC-9");
    EXPECT_EQ(t.cell(3, 35).fg, 7);  // unsaved: grey
    EXPECT_EQ(t.cell(3, 3).fg, 11);  // label: yellow
    EXPECT_EQ(t.row(5).substr(3, 17), "WIDE1-1, WIDE2-2 ");
    // Taken after the edits and before PERM, so index before is PERM's own attention message and
    // before + 1 its image.
    std::size_t before = sim.received().size();
    type(t, "PERM");
    ASSERT_TRUE(sim.wait_frames(before + 5));
    auto rx = sim.received();
    std::vector<std::string> all = names(rx);
    std::vector<std::string> tail(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"attention message", "image message", "beacon text message",
                                        "read request", "beacon text request"}));
    EXPECT_WAIT(rx, before + 1, 201.0);
    EXPECT_WAIT(rx, before + 2, 501.0);
    // Two waits run back to back with no frame between them: 301 after the last write, then 201
    // ahead of the read that checks it.
    EXPECT_WAIT(rx, before + 3, 301.0 + 201.0);
    std::string ee = sim.eeprom_text();
    EXPECT_NE(ee.find("beacon 68656C6C6F2C20776F726C64"), std::string::npos)
        << ee;                                                    // "hello, world"
    EXPECT_NE(ee.find("4E3041424320"), std::string::npos) << ee;  // "N0ABC "
    EXPECT_EQ(t.cell(3, 35).fg, 11) << t.screen_text();           // stored: no longer marked
    EXPECT_NE(t.screen_text().find("\"hello, world\""), std::string::npos);
}

TEST(DeviceFaults, PulledDeviceNoHangNoSpin) {
    // Held by pointer so the device can be destroyed in mid-test while the console lives on.
    auto sim = std::make_unique<SimProcess>();
    Terminal t(console_on(sim->link(), "/nonexistent", "1"));
    at_prompt(t);
    sim.reset();  // the device goes away with its pseudo-terminal
    type(t, "DISP");
    EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
    long before = cpu_ms(t.pid());
    t.settle(1000, 1000);
    EXPECT_LT(cpu_ms(t.pid()) - before, 50);  // idle at the prompt, not spinning on the port
    t.send("B 3\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(13).find(" 3 ") != std::string::npos; }, 3000))
        << t.screen_text();
    // B 3 is still unsaved, so Q asks about downloading and the n declines.
    t.send("Q\rn\r");
    // Quitting with a working link also ends with 1, so this status does not report the lost
    // device.
    EXPECT_EQ(t.wait_exit(), 1);
}

TEST(ModuleCommands, GpsAndQuitWithDownload) {
    SimProcess sim({"--type", "jex"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    type(t, "GPS 2");
    ASSERT_TRUE(sim.wait_frames(3));
    EXPECT_EQ(sim.received().back().hex,
              "24 47 50 52 4D 43 2C 2C 2C 2C 2C 2C 2C 2C 2C 2C 2C 2A 79 2A 2A");
    // Leaves an unsaved change, without which Q would have nothing to ask about.
    type(t, "B 30");
    t.send("Q\r");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?  (Yes/No/Cancel)", 3000))
        << t.screen_text();
    t.send("y\r");
    EXPECT_EQ(t.wait_exit(), 1);
    // Three frames from before Q, then the three of the download, which start at rx[3].
    ASSERT_TRUE(sim.wait_frames(6));
    auto rx = sim.received();
    EXPECT_EQ(rx[3].name, "attention message");
    EXPECT_EQ(rx[4].name, "image message");
    EXPECT_EQ(rx[5].name, "beacon text message");
    EXPECT_NE(t.screen_text().find("Download prior to quitting?"),
              std::string::npos);  // left on screen
}

TEST(ModuleCommands, ResetAndInit) {
    SimProcess sim({"--type", "zuv"});
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    type(t, "B 5");
    type(t, "RESET");
    ASSERT_TRUE(sim.wait_frames(3));
    // The byte before the closing 2A 2A completes the sum of those ahead of it:
    // FF+00+52+45+53+45+54 is 282, and FF less 82 is 7D.
    EXPECT_EQ(sim.received().back().hex, "FF 00 52 45 53 45 54 7D 2A 2A");
    EXPECT_EQ(t.cell(13, 35).fg, 7);  // B is still unsaved
    type(t, "INIT");
    auto rx = sim.received();
    // Startup's two frames, RESET, INIT and the new read that follows it.
    ASSERT_EQ(rx.size(), 5u);
    EXPECT_EQ(rx[3].hex, "FF 07 49 4E 49 54 C5 2A 2A");
    EXPECT_WAIT(rx, 4, 201.0);
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");  // the device's defaults
    // The new read replaced the pending B 5, so the unsaved mark is gone.
    EXPECT_EQ(t.cell(13, 35).fg, 11);
}

TEST(ModuleCommands, HelpPagesOnEachDeviceType) {
    for (const char* type_name : {"zuv", "jex"}) {
        SCOPED_TRACE(type_name);
        SimProcess sim({"--type", type_name});
        Terminal t(console_on(sim.link(), "/nonexistent", "1"));
        at_prompt(t);
        // Sent raw, since type() waits for a prompt and the help page holds the screen until a key
        // is pressed.
        t.send("H TELE\r");
        ASSERT_TRUE(t.wait_text("Context Help")) << t.screen_text();
        std::string want = std::string(type_name) == "zuv"
                               ? "TELEmetry [n]           0 \u2264 n \u2264 254"
                               : "TELEmetry [n] [2|5]     0 \u2264 n \u2264 254";
        EXPECT_NE(t.row(5).find(want), std::string::npos) << t.row(5);
        EXPECT_EQ(t.row(6).substr(0, 8),
                  "    " + std::string(type_name == std::string("zuv") ? "ZUV " : "JEX "));
        t.send("k");
        at_prompt(t);
        t.send("h kestran\r");
        ASSERT_TRUE(t.wait_text("Context Help")) << t.screen_text();
        EXPECT_EQ(t.row(7).substr(0, 30), "Press any key to continue ... ");
        t.send("k");
        at_prompt(t);
        // An unknown topic opens no page and comes straight back to the prompt, so type() works
        // here.
        type(t, "H XYZ");
        EXPECT_EQ(t.screen_text().find("Context Help"), std::string::npos);
    }
}

TEST(DeviceFaults, ChatteringDeviceStillReads) {
    SimProcess sim({"--chatter", "0.02"});
    ASSERT_TRUE(sim.wait_sent("chatter", 2));  // the line is busy with it
    Terminal t(console_on(sim.link(), "/nonexistent", "1"));
    at_prompt(t);
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.screen_text();
    // Counted before RESET, so the wait below needs two new bursts and cannot be met by those from
    // before startup.
    std::size_t chatter = sim.sent("chatter");
    type(t, "RESET");  // out of command mode: it chatters again
    ASSERT_TRUE(sim.wait_sent("chatter", chatter + 2));
    // DISP reads the device again, this time with the chatter resumed.
    type(t, "DISP");
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.screen_text();
}

}  // namespace
}  // namespace e2e
