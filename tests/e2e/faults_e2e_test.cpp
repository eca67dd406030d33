// The faults a serial console meets, each on the real program: no crash, no hang, no busy
// loop, the terminal and the port restored, and nothing sent that the operator did not ask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

std::vector<std::string> on(const std::string& com1, const std::string& com2 = "/nonexistent",
                            const char* port = "1") {
    std::vector<std::string> argv = {zuvcfg_path(), "--com1", com1, "--com2", com2};
    if (port) argv.push_back(port);
    return argv;
}

void at_prompt(Terminal& t) {
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
}

// A fresh prompt drawn after output beyond `since`: the screen of the next command.
void next_prompt(Terminal& t, std::size_t since) {
    ASSERT_TRUE(
        t.wait_until([&] { return t.output().size() > since + 8 && t.fresh_prompt(); }, 8000))
        << t.screen_text();
}

std::size_t frames_named(const SimProcess& sim, const std::string& name) {
    std::size_t n = 0;
    for (const auto& l : sim.received()) n += l.name == name;
    return n;
}

// The device's EEPROM file once it holds text, or as it is when ms have passed.
std::string eeprom_once(const SimProcess& sim, const std::string& text, int ms = 3000) {
    long deadline = now_ms() + ms;
    std::string ee = sim.eeprom_text();
    while (ee.find(text) == std::string::npos && now_ms() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ee = sim.eeprom_text();
    }
    return ee;
}

void expect_idle(const Terminal& t, Terminal& pump) {
    long before = cpu_ms(t.pid());
    pump.settle(1000, 1000);
    EXPECT_LT(cpu_ms(t.pid()) - before, 50);
}

// The screen of a write that the device did not confirm: the message under the command
// line, then after a key the edits still marked (B on row 13, grey).
void not_confirmed(Terminal& t, const std::string& why) {
    ASSERT_TRUE(t.wait_text("Write not confirmed: " + why, 8000)) << t.screen_text();
    ASSERT_TRUE(t.wait_text("Press any key to continue ... ")) << t.screen_text();
    std::size_t since = t.output().size();
    t.send(" ");
    next_prompt(t, since);
    EXPECT_NE(t.row(13).find(" 30 "), std::string::npos) << t.screen_text();
    EXPECT_EQ(t.cell(13, 35).fg, 7) << t.screen_text();
}

TEST(Faults, DevicePulledInTheMiddleOfPerm) {
    auto sim = std::make_unique<SimProcess>();
    Terminal t(on(sim->link()));
    at_prompt(t);
    t.send("B 30\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(13).find(" 30 ") != std::string::npos; }));
    at_prompt(t);
    t.send("PERM\r");
    ASSERT_TRUE(sim->wait_frames(4));  // attention and image are out; the beacon text waits 501 ms
    EXPECT_TRUE(t.wait_text("Writing configuration ...")) << t.screen_text();
    sim.reset();
    not_confirmed(t, "no answer from the device.");
    EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
    expect_idle(t, t);
    t.send("Q\r");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?")) << t.screen_text();
    t.send("n\r");
    EXPECT_EQ(t.wait_exit(), 1);
}

// A device that stops answering during the write, and is back for the next PERM.
TEST(Faults, DeviceSilentInTheMiddleOfPerm) {
    SimProcess sim;
    Terminal t(on(sim.link()));
    at_prompt(t);
    std::size_t since = t.output().size();
    t.send("B 30\r");
    next_prompt(t, since);
    t.send("PERM\r");
    ASSERT_TRUE(sim.wait_frames(4));
    kill(sim.pid(), SIGSTOP);
    not_confirmed(t, "no answer from the device.");
    kill(sim.pid(), SIGCONT);
    ASSERT_TRUE(sim.wait_frames(5));  // it takes what waited on its line
    since = t.output().size();
    t.send("PERM\r");
    next_prompt(t, since);
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.screen_text();
    EXPECT_EQ(t.cell(13, 35).fg, 11) << t.screen_text();  // confirmed: no longer marked
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);  // nothing unsaved: no question
}

// Q, then Y with the device pulled during the download: the program does not end as if the
// edits were saved.
TEST(Faults, DevicePulledDuringTheDownloadAtQuit) {
    auto sim = std::make_unique<SimProcess>();
    Terminal t(on(sim->link()));
    at_prompt(t);
    std::size_t since = t.output().size();
    t.send("B 30\r");
    next_prompt(t, since);
    t.send("Q\r");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?")) << t.screen_text();
    t.send("y\r");
    ASSERT_TRUE(sim->wait_frames(4));
    sim.reset();
    not_confirmed(t, "no answer from the device.");
    t.send("Q\r");
    ASSERT_TRUE(t.wait_text("Download prior to quitting?")) << t.screen_text();
    t.send("n\r");
    EXPECT_EQ(t.wait_exit(), 1);
}

// SIGTERM between the image and the beacon text: the write runs to its end first, then the
// program ends as for any SIGTERM.
TEST(Faults, TerminatedInTheMiddleOfPerm) {
    SimProcess sim;
    Terminal t(on(sim.link()));
    at_prompt(t);
    for (const char* line : {"B 30\r", "BT hello\r"}) {
        std::size_t since = t.output().size();
        t.send(line);
        next_prompt(t, since);
    }
    t.send("PERM\r");
    ASSERT_TRUE(sim.wait_frames(4));  // the image; the beacon text follows in 501 ms
    kill(t.pid(), SIGTERM);
    EXPECT_EQ(t.wait_exit(3000), 1);
    termios tio{};
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ECHO);
    EXPECT_TRUE(tio.c_lflag & ICANON);
    ASSERT_TRUE(sim.wait_frames(5));
    EXPECT_EQ(sim.received()[4].name, "beacon text message");
    std::string ee = eeprom_once(sim, "beacon 68656C6C6F\n");  // "hello"
    EXPECT_NE(ee.find("beacon 68656C6C6F\n"), std::string::npos) << ee;
    EXPECT_NE(ee.find("image FF01415004022001021E"), std::string::npos) << ee;  // B 30
}

// A ZUV module whose path has eight hops: its configuration reply takes 191.7 ms of the
// 201 ms wait.
std::string eight_hop_eeprom() {
    std::string path = temp_dir() + "/ee";
    std::ofstream out(path);
    out << "image FF014150040220010200003C3C000F4750524D432F2F4E4F43414C4C0003";
    for (int k = 1; k <= 8; ++k) out << "574944453220" << (k < 8 ? "0201" : "0200");
    out << "FF\nbeacon \nmorse \n";
    return path;
}

TEST(Faults, ReplyStillArrivingWhenTheWaitEnds) {
    std::string ee = eight_hop_eeprom();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"a device that answers 12 ms late", {"--late", "12", "--eeprom", ee}},
        {"behind an adapter that holds bytes 16 ms", {"--latency", "16", "--eeprom", ee}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.args);
        Terminal t(on(sim.link()));
        at_prompt(t);
        EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.screen_text();
        EXPECT_EQ(t.row(1).substr(0, 25), "  ZUV Configuration v1.07");
        std::string path = "   WIDE2-2";
        for (int k = 2; k <= 8; ++k) path += ", WIDE2-2";
        EXPECT_EQ(t.row(5).substr(0, path.size()), path);  // all eight hops
        EXPECT_EQ(frames_named(sim, "read request"), 1u);
    }
}

TEST(Faults, ReplyCutShortIsNoConfiguration) {
    // half a reply, 150 ms late: still short of its path when one more wait has passed
    SimProcess sim({"--late", "150", "--truncated"});
    Terminal t(on(sim.link()));
    at_prompt(t);
    // the defaults stand, not half an image
    EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");
    EXPECT_EQ(t.row(3).substr(34, 6), "NOCALL");
    EXPECT_EQ(frames_named(sim, "read request"), 2u);
}

TEST(Faults, EndOfInputAtEveryWait) {
    struct Case {
        const char* name;
        std::string typed;  // before the input ends
        const char* waiting_for;
    } cases[] = {
        {"the prompt", "", "cmd:"},
        {"press any key", "XYZ\n", "Unrecognized command."},
        {"the download question", "Q\n", "Download prior to quitting?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim;
        // the screen, which lines would replace where the input is no terminal
        Terminal t(on(sim.link()), {"ZUVCFG_PLAIN=0"}, 25, 80, Wiring::kStdinPipe);
        at_prompt(t);
        std::size_t since = t.output().size();
        t.send_stdin("B 30\n");  // an unsaved change, so that Q asks
        next_prompt(t, since);
        t.send_stdin(c.typed);
        ASSERT_TRUE(t.wait_text(c.waiting_for)) << t.screen_text();
        std::size_t frames = sim.received().size();
        t.close_stdin();
        EXPECT_EQ(t.wait_exit(), 1);
        EXPECT_FALSE(sim.wait_frames(frames + 1, 300));  // nothing more reached the device
    }
}

TEST(Faults, ResizedDuringAWaitAndBelow80x25) {
    Terminal t(on("/nonexistent/1", "/nonexistent/2", nullptr));
    ASSERT_TRUE(t.wait_text("Reading hardware configuration from COM1"));
    t.resize(20, 60);
    ASSERT_TRUE(t.wait_text("needs a terminal of at least 80x24; this one is 60x20"))
        << t.screen_text();
    t.resize(25, 80);
    ASSERT_TRUE(t.wait_text("Unable to detect module", 5000)) << t.screen_text();
    EXPECT_EQ(t.row(1).substr(21, 38), "ZUV Module / JEX Encoder Configuration");
    t.send(" ");
    at_prompt(t);
    t.resize(30, 100);  // larger: the screen stays in the top-left corner
    t.send("BLINK\r");
    ASSERT_TRUE(t.wait_until([&] { return t.cell(1, 61).blink; })) << t.screen_text();
    EXPECT_EQ(t.row(1).substr(0, 25), "  JEX Configuration v1.07");
}

char proc_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = s.rfind(')');
    return close == std::string::npos ? '?' : s[close + 2];
}

TEST(Faults, CtrlZAndFg) {
    Terminal t(on("/nonexistent/1", "/nonexistent/2", "1"));
    at_prompt(t);
    t.send("\x1a");
    ASSERT_TRUE(t.wait_until([&] { return proc_state(t.pid()) == 'T'; })) << proc_state(t.pid());
    termios tio{};
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ECHO);  // the shell gets its terminal back
    EXPECT_TRUE(tio.c_lflag & ICANON);
    // The shell draws over the screen while the console is stopped; after fg the console
    // draws it all again.
    t.settle();
    std::string before = t.screen_text();
    t.show("\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped   zuvcfg\r\n$ fg\r\n");
    kill(t.pid(), SIGCONT);
    ASSERT_TRUE(t.wait_until([&] { return t.screen_text() == before; })) << t.screen_text();
    at_prompt(t);
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_FALSE(tio.c_lflag & ECHO);
    t.send("BLINK\r");
    EXPECT_TRUE(t.wait_until([&] { return t.cell(1, 61).blink; })) << t.screen_text();
}

TEST(Faults, StandardOutputGone) {
    SimProcess sim;
    Terminal t(on(sim.link()), {"ZUVCFG_PLAIN=0"}, 25, 80, Wiring::kStdoutGone);
    ASSERT_TRUE(sim.wait_frames(2));
    long before = cpu_ms(t.pid());
    // A console that spins on its gone output spends the budget long before the deadline.
    EXPECT_FALSE(t.wait_until([&] { return cpu_ms(t.pid()) - before >= 50; }, 800))
        << cpu_ms(t.pid()) - before;
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);
}

std::size_t open_fds(pid_t pid) {
    std::size_t n = 0;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(Faults, ComSwitchesLeaveNoDescriptorOpenAndQuitRestoresThePort) {
    SimProcess a, b;
    Terminal t(on(a.link(), b.link()));
    at_prompt(t);
    std::size_t fds = open_fds(t.pid());
    for (const char* line : {"COM 2\r", "COM 1\r", "COM 2\r", "COM\r", "COM 9\r"}) {
        std::size_t out = t.output().size();
        t.send(line);
        ASSERT_TRUE(
            t.wait_until([&] { return t.output().size() > out + 20 && t.fresh_prompt(); }, 8000));
        EXPECT_EQ(open_fds(t.pid()), fds) << line;
    }
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);
    // the device's line has its own settings back, not the console's 4800 baud
    int fd = open(a.link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    EXPECT_NE(cfgetospeed(&tio), B4800);
    close(fd);
}

}  // namespace
}  // namespace e2e
