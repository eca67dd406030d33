// DISP, INIT, PERM, RESET, KESTRAN, GPS, H, BLINK, COM and Q against the simulated device.
#include <gtest/gtest.h>

#include <climits>

#include "link/framing.h"
#include "tests/support/session_fixture.h"

namespace zuv {
namespace {

using testing_support::make_device;
using testing_support::SessionFixture;

std::unique_ptr<SessionFixture> started(sim::Type type = sim::Type::kZuv) {
    auto f = std::make_unique<SessionFixture>(make_device(type), nullptr);
    f->s.start("1");
    f->com1.frames.clear();
    return f;
}

const std::vector<byte>& last_frame(SessionFixture& f) {
    EXPECT_FALSE(f.com1.frames.empty());
    return f.com1.frames.back().bytes;
}

TEST(ExchangeCommands, DispShowsTheDeviceAndClearsMarks) {
    auto f = started();
    f->run("B 30");
    f->run("BT hi");
    ASSERT_EQ(f->s.st.changed[1], 1);
    f->run("DISP");
    EXPECT_EQ(f->s.st.hardware.beacon, 0);  // the device's value
    EXPECT_EQ(f->s.st.cflag, 0);
    EXPECT_EQ(f->s.st.bflag, 0);
    for (auto m : f->s.st.changed) EXPECT_EQ(m, 0);
    EXPECT_EQ(f->com1.frames.front().name, "attention message");
    EXPECT_FALSE(f->s.st.unsaved());
}

TEST(ExchangeCommands, DispWithNoDeviceKeepsValuesAndClearsMarks) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kSilent), nullptr);
    f.s.start("1");
    f.run("B 30");
    f.run("DISP");
    EXPECT_EQ(f.s.link.comm_failure, 1);
    EXPECT_EQ(f.s.st.hardware.beacon, 30);
    EXPECT_EQ(f.s.st.changed[1], 0);
    EXPECT_EQ(f.s.st.cflag, 0);
    // the screen drawn next shows the failure
    f.con.line("BLINK");
    f.s.step();
    EXPECT_NE(f.con.screen().row_text(1).find("Comm Link FAILURE"), std::string::npos);
}

TEST(ExchangeCommands, InitAndKestranFramesThenReadBack) {
    struct Case {
        const char* line;
        std::vector<byte> frame;
    } cases[] = {
        {"INIT", {0xFF, 0x07, 0x49, 0x4E, 0x49, 0x54, 0xC5, 0x2A, 0x2A}},
        {"KESTRAN", {0xFF, 0x09, 0x42, 0x4C, 0x41, 0x4E, 0x4B, 0x8F, 0x2A, 0x2A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = started();
        f->run("B 9");
        f->run(c.line);
        ASSERT_EQ(f->com1.frames.size(), 2u);  // the device's beacon interval is 0: no text
        EXPECT_EQ(f->com1.frames[0].bytes, c.frame);
        EXPECT_EQ(f->com1.frames[1].name, "read request");
        EXPECT_EQ(f->com1.frames[1].start_us - f->com1.frames[0].end_us, 201000);
        EXPECT_EQ(f->s.st.changed[1], 0);
    }
    auto f = started();
    f->run("INIT");
    EXPECT_EQ(f->s.st.zuv_or_jex, 1);  // the device now holds the JEX defaults
}

TEST(ExchangeCommands, ResetSendsItsFrameAndKeepsMarks) {
    auto f = started();
    f->run("B 9");
    long long before = f->con.now_us;
    f->run("RESET");
    EXPECT_EQ(last_frame(*f),
              (std::vector<byte>{0xFF, 0x00, 0x52, 0x45, 0x53, 0x45, 0x54, 0x7D, 0x2A, 0x2A}));
    EXPECT_EQ(f->con.now_us - before, 10 * 2083 + 100000);
    EXPECT_EQ(f->s.st.changed[1], 1);
    EXPECT_EQ(f->s.st.cflag, 1);
    EXPECT_FALSE(f->com1.device()->command_mode());
}

std::string sentence(SessionFixture& f) {
    const auto& b = last_frame(f);
    return std::string(b.begin(), b.end() - 3);
}

TEST(GpsCommand, SentencesAndTheKeptOption) {
    auto f = started();
    f->con.time.tm_hour = 9;
    f->con.time.tm_min = 5;
    f->con.time.tm_sec = 7;
    f->run("GPS");
    EXPECT_EQ(sentence(*f), "$GPRMC,090507.00,A,3859.1100,N,07629.1200,W,031.0,270.0,161095,,*");
    EXPECT_EQ(last_frame(*f).size(), 68u);
    f->run("GPS 1");
    EXPECT_EQ(sentence(*f), "$GPRMC,090507.00,A,3859.1600,N,07629.1700,W,031.0,270.0,161095,,*");
    for (const char* line : {"GPS 7", "GPS -1"}) {
        f->run(line);
        EXPECT_NE(sentence(*f).find("3859.1100"), std::string::npos) << line;
    }
    f->run("GPS 2");
    std::vector<byte> empty = {0x24, 0x47, 0x50, 0x52, 0x4D, 0x43};
    empty.insert(empty.end(), 11, 0x2C);
    for (byte b : {0x2A, 0x79, 0x2A, 0x2A}) empty.push_back(b);
    EXPECT_EQ(last_frame(*f), empty);
    f->run("GPS x");  // no number: the option stays 2
    EXPECT_EQ(last_frame(*f), empty);
    f->run("GPS");
    EXPECT_NE(sentence(*f).find("3859.1100"), std::string::npos);
}

// Time fields far out of range would make a longer sentence than gmsg holds.
TEST(GpsCommand, SentenceNeverRunsPastItsBuffer) {
    auto f = started();
    f->con.time.tm_hour = f->con.time.tm_min = f->con.time.tm_sec = INT_MIN;
    for (const char* line : {"GPS", "GPS 1"}) {
        SCOPED_TRACE(line);
        f->run(line);
        std::string s = sentence(*f);
        EXPECT_EQ(s.size(), 79u);
        EXPECT_EQ(s.rfind("$GPRMC,-2147483648-2147483648-2147483648.00,A,", 0), 0u) << s;
    }
}

TEST(ProgramCommands, BlinkTwiceGivesBackTheMarking) {
    auto f = started();
    f->run("B 9");
    f->run("BLINK");
    EXPECT_EQ(f->s.blink_opt, 1);
    f->con.line("BLINK");
    f->s.step();  // draws with blink on, then switches back
    EXPECT_EQ(f->con.screen().cell(35, 13).attr, 0x9E);
    EXPECT_EQ(f->s.blink_opt, 0);
}

TEST(ProgramCommands, ComChoosesThePort) {
    SessionFixture f(make_device(sim::Type::kZuv), make_device(sim::Type::kJex));
    f.s.start("1");
    f.run("COM 2");
    EXPECT_EQ(f.s.comport, 2);
    EXPECT_TRUE(f.com2.is_open());
    EXPECT_FALSE(f.com1.is_open());
    EXPECT_EQ(f.s.st.zuv_or_jex, 1);
    f.run("COM 9");
    EXPECT_EQ(f.s.comport, 1);
    EXPECT_TRUE(f.com1.is_open());
    f.run("COM x");  // the port in use, opened again
    EXPECT_EQ(f.s.comport, 1);
    EXPECT_EQ(f.com1.opens, 3);
    f.run("COM");
    EXPECT_EQ(f.s.comport, 1);
    EXPECT_EQ(f.com1.opens, 4);
    EXPECT_EQ(f.com2.opens, 1);
}

TEST(ProgramCommands, HelpPages) {
    auto f = started();
    f->con.key('k');
    f->run("h b");
    EXPECT_EQ(f->con.keys_left(), 0u);
    f->run("H");
    f->run("H XYZ");
    EXPECT_EQ(f->con.keys_read, 1);  // neither showed a page
}

int quit(SessionFixture& f, const std::string& line, const char* answer = nullptr) {
    f.con.line(line);
    if (answer) f.con.line(answer);
    try {
        f.s.step();
    } catch (const platform::ProgramExit& e) {
        return e.status;
    }
    return -1;
}

TEST(QuitCommand, Answers) {
    {
        auto f = started();
        EXPECT_EQ(quit(*f, "Q"), 1);
        EXPECT_FALSE(f->com1.is_open());
        EXPECT_TRUE(f->com1.frames.empty());
    }
    struct Case {
        const char* answer;
        int status;  // -1: back to the loop
        bool writes;
    } cases[] = {{"n", 1, false},  {"No thanks", 1, false}, {"y", 1, true},
                 {"YES", 1, true}, {"c", -1, false},        {"maybe", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto f = started();
        f->run("B 30");
        EXPECT_EQ(quit(*f, "Q", c.answer), c.status);
        std::string shown;
        for (int r = 1; r <= 25; ++r) shown += f->con.screen().row_text(r);
        EXPECT_NE(shown.find("Parameters changed without sending to ZUV."), std::string::npos);
        EXPECT_NE(shown.find("  Download prior to quitting?  (Yes/No/Cancel)  "),
                  std::string::npos);
        EXPECT_EQ(f->com1.device()->eeprom().image[9] == 30, c.writes);
        if (c.writes) {
            EXPECT_EQ(f->com1.frames.size(), 3u);  // attention, image, beacon text: no read-back
        }
        if (c.status == -1) {
            EXPECT_EQ(f->s.st.changed[1], 1);
            EXPECT_TRUE(f->com1.is_open());
        }
    }
}

TEST(QuitCommand, EndOfInputAtTheQuestionWritesNothing) {
    auto f = started();
    f->run("B 30");
    EXPECT_EQ(quit(*f, "Q"), 1);
    EXPECT_TRUE(f->com1.frames.empty());
    EXPECT_FALSE(f->com1.is_open());
}

TEST(QuitCommand, TextEditsCountOnlyWhileTheirIntervalIsSet) {
    auto f = started();
    f->s.st.bflag = 1;  // beacon 0: the text would not be written
    f->s.st.mflag = 1;  // morse 0
    EXPECT_EQ(quit(*f, "Q"), 1);
    EXPECT_TRUE(f->com1.frames.empty());
}

}  // namespace
}  // namespace zuv
