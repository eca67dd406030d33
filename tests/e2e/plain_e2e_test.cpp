// The console as lines against zuvsim: commands piped in run as typed, each reply is only
// what the command changed and what it came to, nothing but text and line feeds goes out,
// and the device gets the frames and waits of the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// zuvcfg on the device with its standard input a file of lines and its output a pipe.
Captured piped(const SimProcess& sim, const std::string& lines, const char* locale = "C.UTF-8") {
    std::string script = write_file(temp_dir() + "/script", lines);
    return run_capture(
        {"/bin/sh", "-c", "exec \"$0\" --port \"$1\" < \"$2\"", zuvcfg_path(), sim.link(), script},
        {std::string("LC_ALL=") + locale, "TERM=xterm-256color"});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The session cut at its prompts: what came before the first, and each command's reply.
struct Replies {
    std::vector<std::string> start;
    std::map<std::string, std::vector<std::string>> to;
};

Replies replies(const std::string& out) {
    Replies r;
    std::vector<std::string>* into = &r.start;
    for (const std::string& l : lines_of(out)) {
        if (l.rfind("cmd: ", 0) == 0)
            into = &r.to[l.substr(5)];
        else
            into->push_back(l);
    }
    return r;
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Byte k of the image the simulated EEPROM holds.
int eeprom_byte(const SimProcess& sim, std::size_t k) {
    std::string ee = sim.eeprom_text();
    std::size_t at = ee.find("image ");
    if (at == std::string::npos) return -1;
    return std::stoi(ee.substr(at + 6 + 2 * k, 2), nullptr, 16);
}

const char kSession[] = "B 30\nPERM\nDISP\nH B\nQ\n";

TEST(Plain, ScriptedSessionOnEachDeviceType) {
    struct Case {
        const char* type;
        const char* device;
        const char* beacon;  // B 30's line, once written
    } cases[] = {
        {"zuv", "Device type: ZUV module", "Beacon interval: 30, every 30 seconds"},
        {"jex", "Device type: JEX encoder", "Beacon interval: 30, every 30 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SimProcess sim({"--type", c.type});
        Captured run = piped(sim, kSession);
        EXPECT_EQ(run.status, 1) << run.err;
        Replies r = replies(run.out);
        EXPECT_TRUE(holds(r.start, "Port: COM1, link OK")) << run.out;
        EXPECT_TRUE(holds(r.start, c.device)) << run.out;
        EXPECT_TRUE(holds(r.start, "Call sign: NOCALL")) << run.out;
        EXPECT_TRUE(holds(r.start, "Beacon interval: 0, off")) << run.out;
        EXPECT_EQ(r.to["B 30"], std::vector<std::string>{std::string(c.beacon) + " (not written)"});
        EXPECT_EQ(r.to["PERM"], (std::vector<std::string>{"Writing configuration ...",
                                                          "Reading configuration ...", c.beacon,
                                                          "Written and confirmed."}));
        EXPECT_EQ(eeprom_byte(sim, 9), 30);
        const auto& disp = r.to["DISP"];
        ASSERT_FALSE(disp.empty());
        EXPECT_TRUE(holds(disp, c.device));
        EXPECT_TRUE(holds(disp, c.beacon));
        EXPECT_TRUE(holds(disp, "Beacon text: \"\""));  // shown once the interval is not 0
        EXPECT_EQ(disp.back(), "Read from the device.");
        const auto& help = r.to["H B"];
        ASSERT_GE(help.size(), 2u);
        EXPECT_EQ(help[0], "Beacon [n]              0 \u2264 n \u2264 254");
        EXPECT_EQ(help[1], "    ZUV Module and JEX ENCODER.");
        EXPECT_EQ(run.out.find("Context Help"), std::string::npos);
        EXPECT_EQ(run.out.find("Press any key"), std::string::npos);
        EXPECT_TRUE(r.to["Q"].empty()) << run.out;  // nothing unsaved: no question
    }
}

// Text and line feeds only, in UTF-8 or, where the output is not UTF-8, in ASCII.
TEST(Plain, OutputHoldsNoControlByteButLineFeeds) {
    const char script[] =
        "MYC n0abc-9\nVIA wide1-1,wide2-1\nMYS >\\\nB 5\nBT hi \x01 there\nXYZ\nBLINK\n"
        "H TELE\nH\nCWI de n0abc\nGPS\nRESET\nINIT\nMODE ZUV\nCW 3\nCWI de ~\nDISP\nB "
        "7\nQ\nC\nQ\nN\n";
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        SimProcess sim({"--type", "zuv"});
        Captured run = piped(sim, script, locale);
        EXPECT_EQ(run.status, 1) << run.err;
        ASSERT_NE(run.out.find("cmd: DISP"), std::string::npos) << run.out;
        for (char ch : run.out) {
            auto b = static_cast<unsigned char>(ch);
            ASSERT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << static_cast<int>(b) << run.out;
            if (std::string(locale) == "C") {
                ASSERT_LT(b, 0x80) << run.out;
            }
        }
        // the question on one line, the answer after it
        EXPECT_NE(run.out.find("\nParameters changed without sending to ZUV.  Download prior to "
                               "quitting?  (Yes/No/Cancel)  C\ncmd: Q\n"),
                  std::string::npos)
            << run.out;
    }
}

TEST(Plain, EachReplyNamesWhatItChanged) {
    struct Case {
        const char* line;
        std::vector<std::string> reply;
    } cases[] = {
        {"MYC n0abc-9", {"Call sign: N0ABC-9 (not written)"}},
        {"TXD 30", {"TX delay: 300 milliseconds (not written)"}},
        {"PTT 1", {"PTT output: 1, active high (not written)"}},
        {"PER 2",
         {"Base period: 2, every 2 seconds (not written)", "Position interval: 60, every 2 minutes",
          "Telemetry interval: 60, every 2 minutes"}},
        {"CW 10", {"CW ID interval: 10, every 20 seconds (not written)"}},
        {"BT hello", {"Beacon interval (B) must be non-zero to set beacon text (BT)."}},
        {"XYZ", {"Unrecognized command."}},
        {"RESET", {"Reset sent."}},
        {"H XYZ", {"No command XYZ."}},
    };
    std::string script;
    for (const auto& c : cases) script += std::string(c.line) + "\n";
    SimProcess sim({"--type", "zuv"});
    Captured run = piped(sim, script + "Q\nN\n");
    Replies r = replies(run.out);
    for (const auto& c : cases) EXPECT_EQ(r.to[c.line], c.reply) << c.line << "\n" << run.out;
}

// A device that never answers: each outcome said in words, and nothing unsaved is lost.
TEST(Plain, ASilentDeviceIsToldInWords) {
    SimProcess sim({"--silent"});
    Captured run = piped(sim, "B 30\nPERM\nDISP\nQ\nN\n");
    Replies r = replies(run.out);
    EXPECT_TRUE(holds(r.start, "Port: COM1, link FAILURE")) << run.out;
    EXPECT_EQ(r.to["PERM"],
              (std::vector<std::string>{"Writing configuration ...", "Reading configuration ...",
                                        "Not written: no answer from the device."}));
    const auto& disp = r.to["DISP"];
    ASSERT_FALSE(disp.empty());
    EXPECT_TRUE(holds(disp, "Beacon interval: 30, every 30 minutes (not written)")) << run.out;
    EXPECT_EQ(disp.back(), "Not read: no device answered.");
}

struct Frame {
    std::string hex;
    double gap_ms;  // from the end of the frame before
};

std::vector<Frame> frames(const SimProcess& sim) {
    std::vector<Frame> out;
    auto rx = sim.received();
    for (std::size_t i = 0; i < rx.size(); ++i)
        out.push_back({rx[i].hex, i == 0 ? 0.0 : rx[i].start_ms - rx[i - 1].end_ms});
    return out;
}

// The same session on the screen and as lines: the same frames, with the same waits between
// them (the simulator's times blur them by some milliseconds; the waits differ by 100 at
// least).
TEST(Plain, FramesAndWaitsAreThoseOfTheScreen) {
    SimProcess on_screen({"--type", "zuv"});
    {
        Terminal t({zuvcfg_path(), "--port", on_screen.link()});
        ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); })) << t.screen_text();
        for (const char* line : {"B 30", "PERM", "DISP", "H B"}) ASSERT_TRUE(answer_line(t, line));
        t.send("Q\r");
        ASSERT_EQ(t.wait_exit(), 1);
    }
    SimProcess as_lines({"--type", "zuv"});
    ASSERT_EQ(piped(as_lines, kSession).status, 1);
    std::vector<Frame> a = frames(on_screen), b = frames(as_lines);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 8u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].hex, b[i].hex) << i;
        if (i > 0) {
            EXPECT_NEAR(a[i].gap_ms, b[i].gap_ms, 40.0) << i;
        }
    }
}

// Asked for in a terminal, or taken where it cannot draw: lines, read through the terminal's
// own line editing.
TEST(Plain, ChosenByOptionVariableOrDumbTerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> args, env;
    } cases[] = {
        {"--plain", {"--plain"}, {}},
        {"ZUVCFG_PLAIN=1", {}, {"ZUVCFG_PLAIN=1"}},
        {"TERM=dumb", {}, {"TERM=dumb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim({"--type", "zuv"});
        std::vector<std::string> argv = {zuvcfg_path(), "--port", sim.link()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Terminal t(argv, c.env);
        ASSERT_TRUE(t.wait_text("cmd: ")) << t.output();
        t.send(
            "B 3\x7f"
            "30\r");  // the terminal's erase key edits the line
        ASSERT_TRUE(t.wait_text("Beacon interval: 30, every 30 seconds (not written)"))
            << t.output();
        t.send("Q\rN\r");
        EXPECT_EQ(t.wait_exit(), 1);
        EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << t.output();
    }
}

// A termination signal ends the wait for a line at once, as it ends the screen's.
TEST(Plain, SignalEndsTheWaitForALine) {
    SimProcess sim({"--type", "zuv"});
    Terminal t({zuvcfg_path(), "--plain", "--port", sim.link()});
    ASSERT_TRUE(t.wait_text("cmd: ")) << t.output();
    kill(t.pid(), SIGTERM);
    EXPECT_EQ(t.wait_exit(2000), 1);
}

// Input that never ends a line (a binary file, /dev/zero) is taken a bounded line at a time:
// 32 MB of one line cost what reading them costs, and the lines after it run.
TEST(Plain, AnEndlessLineIsCutNotHeld) {
    SimProcess sim({"--type", "zuv"});
    std::string lines(32u << 20, 'x');
    lines += "\nB 30\nPERM\nQ\n";
    long start = now_ms();
    Captured run = piped(sim, lines);
    EXPECT_LT(now_ms() - start, 10000);
    Replies r = replies(run.out);
    EXPECT_TRUE(holds(r.to["PERM"], "Written and confirmed.")) << run.out.substr(0, 2000);
    EXPECT_EQ(eeprom_byte(sim, 9), 30);
}

}  // namespace
}  // namespace e2e
