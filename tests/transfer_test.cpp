// Port selection and the transfer of the configuration against the simulated device, on
// the virtual clock: which frames go out, and the waits between them.
#include <gtest/gtest.h>

#include "tests/support/session_fixture.h"

namespace zuv {
namespace {

using testing_support::LoggedFrame;
using testing_support::make_device;
using testing_support::SessionFixture;

std::vector<std::string> names(const std::vector<LoggedFrame>& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames) out.push_back(f.name);
    return out;
}

// Milliseconds from the end of each frame to the start of the next.
std::vector<double> gaps(const std::vector<LoggedFrame>& frames) {
    std::vector<double> out;
    for (std::size_t i = 1; i < frames.size(); ++i)
        out.push_back(static_cast<double>(frames[i].start_us - frames[i - 1].end_us) / 1000.0);
    return out;
}

void expect_gaps(const std::vector<LoggedFrame>& frames, const std::vector<double>& want) {
    auto got = gaps(frames);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << i;
}

std::unique_ptr<sim::Device> zuv_with_texts() {
    sim::Eeprom e = sim::default_eeprom(sim::Type::kZuv);
    e.image[9] = 5;   // beacon
    e.image[10] = 7;  // CW ID
    e.beacon = "hello";
    e.morse = "DE N0CALL";
    return std::make_unique<sim::Device>(e, sim::Fault::kNone);
}

TEST(Startup, DeviceOnComOne) {
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    f.s.start("1");
    EXPECT_EQ(f.s.comport, 1);
    EXPECT_EQ(f.s.link.comm_failure, 0);
    EXPECT_EQ(f.s.st.zuv_or_jex, 0);
    EXPECT_EQ(f.s.st.hardware.tele, 60);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request"}));
    expect_gaps(f.com1.frames, {201});
    EXPECT_EQ(f.com2.opens, 0);
}

TEST(Startup, ReadsTheTextsInUse) {
    SessionFixture f(zuv_with_texts(), nullptr);
    f.s.start("1");
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request", "beacon text request",
                                        "CW ID text request"}));
    expect_gaps(f.com1.frames, {201, 201, 201});
    EXPECT_EQ(std::string(f.s.st.hardware.btext.data()), "hello");
    EXPECT_EQ(std::string(f.s.st.hardware.mtext.data()), "DE N0CALL");
}

TEST(Startup, DeviceOnComTwoOnly) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kSilent),
                     make_device(sim::Type::kJex));
    f.s.start(nullptr);
    EXPECT_EQ(f.s.comport, 2);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request", "read request"}));
    expect_gaps(f.com1.frames, {201, 201 + 201});
    EXPECT_EQ(f.com1.opens, 1);
    EXPECT_EQ(f.com1.closes, 1);
    EXPECT_TRUE(f.com2.is_open());
    EXPECT_EQ(f.s.st.zuv_or_jex, 1);
    EXPECT_EQ(f.s.link.comm_failure, 0);
}

TEST(Startup, NoDeviceLeavesComOneOpenAndTheDefaults) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kSilent),
                     make_device(sim::Type::kZuv, sim::Fault::kSilent));
    f.con.key_ahead('a');  // typed while the port opens: discarded
    f.con.key('k');
    f.s.start(nullptr);
    EXPECT_EQ(f.s.comport, 1);
    EXPECT_TRUE(f.com1.is_open());
    EXPECT_FALSE(f.com2.is_open());
    EXPECT_EQ(f.s.link.comm_failure, 1);
    EXPECT_EQ(f.s.st.zuv_or_jex, 1);  // the defaults are a JEX encoder
    EXPECT_EQ(f.s.st.hardware.posit, 60);
    EXPECT_EQ(f.con.keys_left(), 0u);  // the early key was discarded, the next one taken
    // about 804 ms per port beside the wire time
    double ms = static_cast<double>(f.con.now_us) / 1000.0;
    EXPECT_NEAR(ms, 2 * (804 + (10 + 9 + 9) * 2.083), 1.0);
}

TEST(Startup, DeviceThatAnswersOnlyTheSecondRead) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kAnswerSecond), nullptr);
    f.s.start("1");
    EXPECT_EQ(f.s.link.comm_failure, 0);
    EXPECT_EQ(f.s.st.zuv_or_jex, 0);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request", "read request"}));
}

TEST(Startup, GarbageAndTruncatedReplies) {
    {
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kGarbage), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.comm_failure, 1);
        EXPECT_EQ(f.s.st.zuv_or_jex, 1);  // defaults
    }
    {
        // half a reply on both tries: no configuration, the defaults stand
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kTruncated), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.comm_failure, 1);
        EXPECT_EQ(f.s.st.hardware.tele, 2);
    }
    {
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kOversize), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.comm_failure, 0);
        EXPECT_EQ(f.s.st.zuv_or_jex, 0);
        EXPECT_EQ(f.s.st.hardware.cmsg[30], 0xFF);
    }
}

TEST(Perm, WritesImageAndTextsWithTheirWaits) {
    SessionFixture f(zuv_with_texts(), nullptr);
    f.s.start("1");
    f.com1.frames.clear();
    f.run("B 30");
    f.run("BT new beacon");
    f.run("PERM");
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "image message", "beacon text message",
                                        "CW ID text message", "read request", "beacon text request",
                                        "CW ID text request"}));
    expect_gaps(f.com1.frames, {201, 501, 301 + 201, 201 + 201, 201, 201});
    const sim::Eeprom& e = f.com1.device()->eeprom();
    EXPECT_EQ(e.image[9], 30);
    EXPECT_EQ(e.beacon, "new beacon");
    EXPECT_EQ(e.morse, "DE N0CALL");
    EXPECT_EQ(f.s.st.cflag, 0);
    EXPECT_EQ(f.s.st.bflag, 0);
    EXPECT_EQ(f.s.st.changed[1], 0);
    EXPECT_EQ(f.s.st.hardware.beacon, 30);
}

TEST(Perm, WithoutTextsSendsOnlyTheImage) {
    SessionFixture f(make_device(sim::Type::kJex), nullptr);
    f.s.start("1");
    f.com1.frames.clear();
    f.s.st.bflag = 1;  // not sent while the beacon interval is 0
    f.run("PER 5");
    PERM_command(f.s.transfer(), &f.s.st.hardware);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "image message"}));
    EXPECT_EQ(f.s.st.bflag, 1);
    EXPECT_EQ(f.s.st.cflag, 0);
    EXPECT_EQ(f.s.st.changed[13], 0);
}

// A text longer than the operator can type (from an earlier read) still goes out whole.
TEST(Perm, LongTextGoesBackWhole) {
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    f.s.start("1");
    f.run("B 5");
    std::string text(150, 'b');
    std::copy(text.begin(), text.end(), f.s.st.hardware.btext.begin());
    f.con.key('k');  // for the notice, should the read-back take the long reply only in part
    f.run("PERM");
    EXPECT_EQ(f.com1.device()->eeprom().beacon, std::string(150, 'b'));
}

}  // namespace
}  // namespace zuv
