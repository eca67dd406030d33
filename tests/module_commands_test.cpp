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
    ASSERT_EQ(f->s.st.unsaved_items[1], 1);
    f->run("DISP");
    EXPECT_EQ(f->s.st.device.beacon(), 0);  // the device's value
    EXPECT_EQ(f->s.st.image_unsaved, 0);
    EXPECT_EQ(f->s.st.beacon_text_unsaved, 0);
    for (auto m : f->s.st.unsaved_items) EXPECT_EQ(m, 0);
    EXPECT_EQ(f->com1.frames.front().name, "attention message");
    EXPECT_FALSE(f->s.st.unsaved());
}

std::string shown(const testing_support::ScriptConsole& con) {
    std::string out;
    for (int r = 1; r <= 25; ++r) out += con.screen().row_text(r) + "\n";
    return out;
}

// A read that fails confirms nothing: the edits stay in the record and stay marked.
TEST(ExchangeCommands, FailedReadKeepsValuesAndMarks) {
    for (const char* line : {"DISP", "INIT", "KESTRAN"}) {
        SCOPED_TRACE(line);
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kSilent), nullptr);
        f.s.start("1");
        f.run("B 30");
        f.run("MYC n0abc");
        ConfigState before = f.s.st;
        f.run(line);
        EXPECT_EQ(f.s.link.read_failed, 1);
        EXPECT_EQ(f.s.st.device.image, before.device.image);
        EXPECT_EQ(f.s.st.device.beacon(), 30);
        EXPECT_EQ(f.s.st.unsaved_items, before.unsaved_items);
        EXPECT_EQ(f.s.st.image_unsaved, 1);
        EXPECT_TRUE(f.s.st.unsaved());
        // the screen drawn next shows the failure, and the edits still as unsaved
        f.con.line("BLINK");
        f.s.step();
        EXPECT_NE(f.con.screen().row_text(1).find("Comm Link FAILURE"), std::string::npos);
        EXPECT_EQ(f.con.screen().cell(35, 3).attr, 0x17);  // MYC
    }
}

// While an exchange runs, the row below its command line says what it does; the screen
// drawn next is the configuration alone.
TEST(ExchangeCommands, StatusLineWhileTheyRun) {
    struct Case {
        const char* line;
        std::vector<std::string> shown;  // in the order they appear
    } cases[] = {
        {"PERM", {"Writing configuration ...", "Reading configuration ..."}},
        {"DISP", {"Reading configuration ..."}},
        {"INIT", {"Loading device defaults ..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = started();
        f->run("B 30");
        std::vector<std::string> seen;
        f->con.before_delay = [&] {
            std::string below = f->con.screen().row_text(f->con.wherey());
            below.erase(below.find_last_not_of(' ') + 1);
            if (seen.empty() || seen.back() != below) seen.push_back(below);
        };
        f->run(c.line);
        f->con.before_delay = nullptr;
        EXPECT_EQ(seen, c.shown);
        std::string cmd = "cmd:  " + std::string(c.line);
        EXPECT_EQ(f->con.screen().row_text(f->con.wherey() - 1).substr(0, cmd.size()), cmd);
        f->con.line("BLINK");
        f->s.step();
        EXPECT_EQ(shown(f->con).find(" configuration ..."), std::string::npos);
        EXPECT_EQ(shown(f->con).find("defaults ..."), std::string::npos);
    }
}

// The port of a device that keeps one byte of a frame otherwise than it was sent: the frame
// reaches the device with that byte changed and a checksum to match, so it stores it so.
class AlteringPort : public Driver {
  public:
    AlteringPort(Driver& device, byte type, std::size_t pos, byte flip)
        : device_(device), type_(type), pos_(pos), flip_(flip) {}
    void open(const platform::LineSettings& line) override { device_.open(line); }
    void close() override { device_.close(); }
    void write(byte b) override { frame_.push_back(b); }
    int16 available() override { return device_.available(); }
    byte read() override { return device_.read(); }
    void discard_input() override { device_.discard_input(); }
    void drain() override {
        if (frame_.size() > pos_ + 3 && frame_[1] == type_) {
            frame_[pos_] ^= flip_;
            std::size_t sum = frame_.size() - 3;
            frame_[sum] = checksum(std::span<const byte>(frame_).subspan(1, sum - 1));
        }
        for (byte b : frame_) device_.write(b);
        frame_.clear();
        device_.drain();
    }

  private:
    Driver& device_;
    byte type_;
    std::size_t pos_;
    byte flip_;
    std::vector<byte> frame_;
};

struct AlteringDevice {
    testing_support::ScriptConsole con;
    testing_support::SimDriver device{con, make_device(sim::Type::kZuv)};
    testing_support::SimDriver none{con, nullptr};
    AlteringPort port;
    Session s{con, port, none, "zuvcfg"};

    AlteringDevice(byte type, std::size_t pos, byte flip) : port(device, type, pos, flip) {
        s.start("1");
    }
    void run(const std::string& line) {
        con.line(line);
        s.step();
    }
    const sim::Eeprom& eeprom() { return device.device()->eeprom(); }
};

// The write is confirmed only when the device holds what was written. Otherwise the record
// keeps the operator's values, not the device's, with their flags and marks, and the
// message names what differs.
TEST(PermConfirmation, DeviceHoldingAnotherValueIsNamed) {
    struct Case {
        std::vector<std::string> edits;
        byte type;  // of the frame the device stores otherwise
        std::size_t pos;
        byte flip;
        const char* differs;  // nullptr: confirmed
    } cases[] = {
        {{"MYC n0abc-9"}, message_type::kImage, 28, 0x02, "MYC"},
        {{"VIA wide1-1,wide2-2"}, message_type::kImage, 44, 0x01, "VIA"},
        {{"PTT 1"}, message_type::kImage, img::kFlags, kFlagPttLow, "PTT"},
        {{"STR gpgga"}, message_type::kImage, 17, 0x20, "STR"},
        {{"B 30", "BT hello"}, message_type::kBeaconText, 2, 0x20, "BT"},
        {{"B 30", "BT hello"}, message_type::kImage, img::kBeacon, 0x01, "B"},
        {{"TXD 30", "PER 9"}, message_type::kImage, img::kPer, 0x01, "PER"},
        {{"CW 3", "TXD 30"}, message_type::kImage, img::kMorse, 0x04, "CW"},
        // bytes no command sets may change on the device
        {{"TXD 30"}, message_type::kImage, 13, 0x01, nullptr},
        {{"TXD 30"}, message_type::kImage, img::kFlags, 0x80, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits.front() + " / " + std::to_string(c.pos));
        AlteringDevice f(c.type, c.pos, c.flip);
        for (const auto& e : c.edits) f.run(e);
        ConfigState before = f.s.st;
        f.con.key('k');
        f.run("PERM");
        EXPECT_EQ(f.eeprom().image.size(),
                  static_cast<std::size_t>(img::end_marker(before.device.hop_count()) + 1));
        if (!c.differs) {
            EXPECT_EQ(f.con.keys_left(), 1u);
            EXPECT_FALSE(f.s.st.unsaved());
            EXPECT_EQ(f.s.st.unsaved_items, decltype(before.unsaved_items){});
            continue;
        }
        std::string want = "Write not confirmed: the device holds other values for " +
                           std::string(c.differs) + ".";
        EXPECT_NE(shown(f.con).find(want), std::string::npos) << shown(f.con);
        EXPECT_NE(shown(f.con).find("Press any key to continue ... "), std::string::npos);
        EXPECT_EQ(f.con.keys_left(), 0u);
        EXPECT_EQ(f.s.st.device.image, before.device.image);
        EXPECT_EQ(f.s.st.device.beacon_text, before.device.beacon_text);
        EXPECT_EQ(f.s.st.unsaved_items, before.unsaved_items);
        EXPECT_EQ(f.s.st.image_unsaved, before.image_unsaved);
        EXPECT_EQ(f.s.st.beacon_text_unsaved, before.beacon_text_unsaved);
        EXPECT_TRUE(f.s.st.unsaved());
        EXPECT_EQ(f.s.link.read_failed, 0);
    }
}

// A read-back with no answer, or with a reply that was no configuration, says which.
TEST(PermConfirmation, NoAnswerKeepsTheEdits) {
    struct Case {
        sim::Fault fault;
        const char* said;
    } cases[] = {
        {sim::Fault::kSilent, "Write not confirmed: no answer from the device."},
        {sim::Fault::kGarbage, "Write not confirmed: the device's reply could not be understood."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        SessionFixture f(make_device(sim::Type::kZuv, c.fault), nullptr);
        f.s.start("1");
        f.run("B 30");
        f.run("BT hello");
        ConfigState before = f.s.st;
        f.con.key('k');
        f.run("PERM");
        EXPECT_NE(shown(f.con).find(c.said), std::string::npos) << shown(f.con);
        EXPECT_EQ(f.con.keys_left(), 0u);
        EXPECT_EQ(f.s.st.unsaved_items, before.unsaved_items);
        EXPECT_EQ(f.s.st.image_unsaved, 1);
        EXPECT_EQ(f.s.st.beacon_text_unsaved, 1);
        f.con.line("BLINK");
    }
}

// A signal during the write waits for its end, so that image and texts go out together; one
// during the read-back ends the program at once.
TEST(PermConfirmation, TheWriteHoldsTheExit) {
    auto f = started();
    f->run("B 30");
    f->run("BT hello");
    f->run("CW 5");
    f->run("CWI de n0abc");
    std::vector<bool> held;
    f->con.before_delay = [&] { held.push_back(f->con.exit_held); };
    f->run("PERM");
    // the five waits around attention, image, beacon text and CW ID text; then the read-back,
    // whose text replies are each waited for in two steps
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, true, true, false, false, false, false,
                                       false, false}));
    EXPECT_FALSE(f->con.exit_held);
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
        EXPECT_EQ(f->s.st.unsaved_items[1], 0);
    }
    auto f = started();
    f->run("INIT");
    EXPECT_EQ(f->s.st.type, DeviceType::kJex);  // the device now holds the JEX defaults
}

TEST(ExchangeCommands, ResetSendsItsFrameAndKeepsMarks) {
    auto f = started();
    f->run("B 9");
    long long before = f->con.now_us;
    f->run("RESET");
    EXPECT_EQ(last_frame(*f),
              (std::vector<byte>{0xFF, 0x00, 0x52, 0x45, 0x53, 0x45, 0x54, 0x7D, 0x2A, 0x2A}));
    EXPECT_EQ(f->con.now_us - before, 10 * 2083 + 100000);
    EXPECT_EQ(f->s.st.unsaved_items[1], 1);
    EXPECT_EQ(f->s.st.image_unsaved, 1);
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
    EXPECT_TRUE(f->s.blink);
    f->con.line("BLINK");
    f->s.step();  // draws with blink on, then switches back
    EXPECT_EQ(f->con.screen().cell(35, 13).attr, 0x9E);
    EXPECT_FALSE(f->s.blink);
}

TEST(ProgramCommands, ComChoosesThePort) {
    SessionFixture f(make_device(sim::Type::kZuv), make_device(sim::Type::kJex));
    f.s.start("1");
    f.run("COM 2");
    EXPECT_EQ(f.s.comport, 2);
    EXPECT_TRUE(f.com2.is_open());
    EXPECT_FALSE(f.com1.is_open());
    EXPECT_EQ(f.s.st.type, DeviceType::kJex);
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
        EXPECT_NE(shown(f->con).find("Parameters changed without sending to ZUV."),
                  std::string::npos);
        EXPECT_NE(shown(f->con).find("  Download prior to quitting?  (Yes/No/Cancel)  "),
                  std::string::npos);
        EXPECT_EQ(f->com1.device()->eeprom().image[9] == 30, c.writes);
        if (c.writes) {
            // attention, image, beacon text, then the read-back that confirms them
            EXPECT_EQ(f->com1.frames.size(), 5u);
        }
        if (c.status == -1) {
            EXPECT_EQ(f->s.st.unsaved_items[1], 1);
            EXPECT_TRUE(f->com1.is_open());
        }
    }
}

// A download that the device does not confirm does not end the program.
TEST(QuitCommand, UnconfirmedDownloadGoesBackToThePrompt) {
    AlteringDevice f(message_type::kImage, 28, 0x02);
    f.run("MYC n0abc-9");
    f.con.line("Q");
    f.con.line("y");
    f.con.key('k');
    f.s.step();  // back from Q without ending the program
    EXPECT_NE(shown(f.con).find("Write not confirmed: the device holds other values for MYC."),
              std::string::npos)
        << shown(f.con);
    EXPECT_EQ(f.con.keys_left(), 0u);
    EXPECT_TRUE(f.device.is_open());
    EXPECT_EQ(f.s.st.unsaved_items[11], 1);
    EXPECT_TRUE(f.s.st.unsaved());
    // Q asks again
    f.con.line("Q");
    f.con.line("n");
    try {
        f.s.step();
        ADD_FAILURE() << "Q did not end the program";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(f.eeprom().image[28], 11);  // no second write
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
    f->s.st.beacon_text_unsaved = 1;  // beacon 0: the text would not be written
    f->s.st.cw_id_text_unsaved = 1;  // morse 0
    EXPECT_EQ(quit(*f, "Q"), 1);
    EXPECT_TRUE(f->com1.frames.empty());
}

}  // namespace
}  // namespace zuv
