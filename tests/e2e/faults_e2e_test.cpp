// The faults a serial console meets, each on the real program: no crash, no hang, no busy
// loop, the terminal and the port restored, and nothing sent that the operator did not ask.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

void expect_idle(const Terminal& t, Terminal& pump) {
    long before = cpu_ms(t.pid());
    pump.settle(1000, 1000);
    EXPECT_LT(cpu_ms(t.pid()) - before, 50);
}

TEST(Faults, DevicePulledInTheMiddleOfPerm) {
    auto sim = std::make_unique<SimProcess>();
    Terminal t(on(sim->link()));
    at_prompt(t);
    t.send("B 30\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(13).find(" 30 ") != std::string::npos; }));
    at_prompt(t);
    std::size_t since = t.output().size();
    t.send("PERM\r");
    ASSERT_TRUE(sim->wait_frames(4));  // attention and image are out; the beacon text waits 501 ms
    sim.reset();
    next_prompt(t, since);
    EXPECT_NE(t.row(1).find("Comm Link FAILURE"), std::string::npos) << t.screen_text();
    expect_idle(t, t);
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);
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
        Terminal t(on(sim.link()), {}, 25, 80, Wiring::kStdinPipe);
        at_prompt(t);
        std::size_t since = t.output().size();
        t.send_stdin("B 30\n");  // an unsaved change, so that Q asks
        next_prompt(t, since);
        t.send_stdin(c.typed);
        ASSERT_TRUE(t.wait_text(c.waiting_for)) << t.screen_text();
        std::size_t frames = sim.received().size();
        t.close_stdin();
        EXPECT_EQ(t.wait_exit(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sim.received().size(), frames);  // nothing more reached the device
    }
}

TEST(Faults, ResizedDuringAWaitAndBelow80x25) {
    Terminal t(on("/nonexistent/1", "/nonexistent/2", nullptr));
    ASSERT_TRUE(t.wait_text("Reading hardware configuration from COM1"));
    t.resize(20, 60);
    ASSERT_TRUE(t.wait_text("needs a terminal of at least 80x25; this one is 60x20"))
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
    std::size_t before = t.output().size();
    kill(t.pid(), SIGCONT);
    ASSERT_TRUE(t.wait_until([&] { return t.output().size() > before + 1000; }));  // a full repaint
    at_prompt(t);
    ASSERT_EQ(tcgetattr(t.master(), &tio), 0);
    EXPECT_FALSE(tio.c_lflag & ECHO);
    t.send("BLINK\r");
    EXPECT_TRUE(t.wait_until([&] { return t.cell(1, 61).blink; })) << t.screen_text();
}

TEST(Faults, StandardOutputGone) {
    SimProcess sim;
    Terminal t(on(sim.link()), {}, 25, 80, Wiring::kStdoutGone);
    ASSERT_TRUE(sim.wait_frames(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long before = cpu_ms(t.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(cpu_ms(t.pid()) - before, 50);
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
