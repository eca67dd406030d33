// Port selection and the transfer of the configuration against the simulated device, on
// the virtual clock: which frames go out, and the waits between them.
#include <gtest/gtest.h>

#include "link/device.h"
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
    EXPECT_EQ(f.s.link.read_failed, 0);
    EXPECT_EQ(f.s.st.type, DeviceType::kZuv);
    EXPECT_EQ(f.s.st.device.telemetry(), 60);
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
    EXPECT_EQ(std::string(f.s.st.device.beacon_text.data()), "hello");
    EXPECT_EQ(std::string(f.s.st.device.cw_id_text.data()), "DE N0CALL");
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
    EXPECT_EQ(f.s.st.type, DeviceType::kJex);
    EXPECT_EQ(f.s.link.read_failed, 0);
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
    EXPECT_EQ(f.s.link.read_failed, 1);
    EXPECT_EQ(f.s.st.type, DeviceType::kJex);  // the defaults are a JEX encoder
    EXPECT_EQ(f.s.st.device.position(), 60);
    EXPECT_EQ(f.con.keys_left(), 0u);  // the early key was discarded, the next one taken
    // about 804 ms per port beside the wire time
    double ms = static_cast<double>(f.con.now_us) / 1000.0;
    EXPECT_NEAR(ms, 2 * (804 + (10 + 9 + 9) * 2.083), 1.0);
}

TEST(Startup, DeviceThatAnswersOnlyTheSecondRead) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kAnswerSecond), nullptr);
    f.s.start("1");
    EXPECT_EQ(f.s.link.read_failed, 0);
    EXPECT_EQ(f.s.st.type, DeviceType::kZuv);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request", "read request"}));
}

TEST(Startup, GarbageAndTruncatedReplies) {
    {
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kGarbage), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.read_failed, 1);
        EXPECT_EQ(f.s.st.type, DeviceType::kJex);  // defaults
    }
    {
        // half a reply on both tries: no configuration, the defaults stand
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kTruncated), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.read_failed, 1);
        EXPECT_EQ(f.s.st.device.telemetry(), 2);
    }
    {
        SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kOversize), nullptr);
        f.s.start("1");
        EXPECT_EQ(f.s.link.read_failed, 0);
        EXPECT_EQ(f.s.st.type, DeviceType::kZuv);
        EXPECT_EQ(f.s.st.device.image[30], 0xFF);
    }
}

// A ZUV module whose path has eight hops, so that its configuration reply takes 191.7 ms of
// the 201 ms wait, with the beacon text in use, and the CW ID text when one is given.
std::unique_ptr<sim::Device> eight_hops(const std::string& beacon, const std::string& morse = "") {
    sim::Eeprom e = sim::default_eeprom(sim::Type::kZuv);
    e.image.resize(img::kPathCont);
    e.image.push_back(3);
    for (int k = 1; k <= 8; ++k) {
        for (char ch : std::string("WIDE2 ")) e.image.push_back(static_cast<byte>(ch));
        e.image.push_back(2);              // SSID
        e.image.push_back(k < 8 ? 1 : 0);  // continuation byte
    }
    e.image.push_back(0xFF);
    e.image[img::kBeacon] = 5;
    e.beacon = beacon;
    e.image[img::kMorse] = morse.empty() ? 0 : 7;
    e.morse = morse;
    return std::make_unique<sim::Device>(e, sim::Fault::kNone);
}

double gap_after(const std::vector<LoggedFrame>& frames, const std::string& name) {
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].name == name)
            return static_cast<double>(frames[i + 1].start_us - frames[i].end_us) / 1000.0;
    return -1;
}

// A configuration reply still arriving when the wait ends is taken once its structure says
// it is whole; one that is whole in time costs nothing more.
TEST(LateReplies, ConfigurationReplyTakenToItsEnd) {
    struct Case {
        const char* name;
        long long late_us, latency_us;
        double whole_ms;  // when the last byte reaches the console
    } cases[] = {
        {"in time", 0, 0, 0},
        {"starting 12 ms late", 12000, 0, 12 + 92 * 2.083},
        // the last burst holds bytes 89 to 92 from 185.4 ms for 16 ms
        {"behind a 16 ms latency timer", 0, 16000, 89 * 2.083 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f(eight_hops("hi"), nullptr);
        f.com1.late_us = c.late_us;
        f.com1.adapter = sim::LatencyTimer(c.latency_us);
        f.s.start("1");
        EXPECT_EQ(f.s.link.read_failed, 0);
        EXPECT_EQ(f.s.st.type, DeviceType::kZuv);
        EXPECT_EQ(f.s.st.device.hop_count(), 8);
        EXPECT_EQ(std::string(f.s.st.device.beacon_text.data()), "hi");
        EXPECT_EQ(
            names(f.com1.frames),
            (std::vector<std::string>{"attention message", "read request", "beacon text request"}));
        double gap = gap_after(f.com1.frames, "read request");
        if (c.whole_ms == 0) {
            EXPECT_NEAR(gap, 201, 0.01);
        } else {
            EXPECT_GT(gap, c.whole_ms);
            EXPECT_LE(gap, c.whole_ms + 2.01);  // looked at every 2 ms
        }
    }
}

// A text reply is whole once the line has been quiet for 30 ms; the last 30 ms of the wait
// count, so a reply that ended before them costs nothing more.
TEST(LateReplies, TextReplyTakenUntilTheLineIsQuiet) {
    std::string long_text(95, 't');  // 96 bytes: 200 ms on the line
    struct Case {
        const char* name;
        std::string text;
        long long late_us, latency_us;
        double quiet_from_ms;  // 0: in time
    } cases[] = {
        {"short, behind a 16 ms latency timer", "hello", 0, 16000, 0},
        {"long, starting 12 ms late", long_text, 12000, 0, 12 + 96 * 2.083},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f(eight_hops(c.text, "DE N0CALL"), nullptr);
        f.com1.late_us = c.late_us;
        f.com1.adapter = sim::LatencyTimer(c.latency_us);
        f.s.start("1");
        EXPECT_EQ(std::string(f.s.st.device.beacon_text.data()), c.text);
        EXPECT_EQ(std::string(f.s.st.device.cw_id_text.data()), "DE N0CALL");
        double gap = gap_after(f.com1.frames, "beacon text request");
        if (c.quiet_from_ms == 0) {
            EXPECT_NEAR(gap, 201, 0.01);
        } else {
            EXPECT_GT(gap, c.quiet_from_ms + 30);
            EXPECT_LE(gap, c.quiet_from_ms + 30 + 2.01);
        }
    }
}

// A reply that never becomes whole is waited for one more wait, then the read fails.
TEST(LateReplies, ReplyThatNeverEndsStopsAfterOneMoreWait) {
    SessionFixture f(make_device(sim::Type::kZuv, sim::Fault::kTruncated), nullptr);
    f.s.start("1");
    EXPECT_EQ(f.s.link.read_failed, 1);
    ASSERT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "read request", "read request"}));
    // the wait, one more wait, and the wait before the second read
    EXPECT_NEAR(gaps(f.com1.frames)[1], 201 + 201 + 201, 2.01);
}

// What a read of a device that answers late left: the device's configuration and both texts,
// or, when it failed, the record as it was. Empty when one of them holds.
std::string read_or_untouched(const ConfigState& st, const DeviceConfig& before, bool read_failed,
                              const sim::Eeprom& device) {
    const DeviceConfig& h = st.device;
    if (!read_failed) {
        std::vector<byte> image(h.image.begin(),
                                h.image.begin() + img::end_marker(st.device.hop_count()) + 1);
        if (image != device.image) return "a whole read holds another image";
        if (std::string(h.beacon_text.data()) != device.beacon)
            return "beacon text " + std::string(h.beacon_text.data());
        if (std::string(h.cw_id_text.data()) != device.morse)
            return "CW ID text " + std::string(h.cw_id_text.data());
        return {};
    }
    if (h.image != before.image || h.beacon_text != before.beacon_text ||
        h.cw_id_text != before.cw_id_text)
        return "a failed read changed the record";
    return {};
}

// A device later than the waits: the late reply of one request lands in the wait of the
// next. Whatever the lateness, a read takes what the device holds or fails and keeps nothing.
TEST(LateReplies, NoReplyIsTakenForAnotherRequest) {
    for (bool adapter : {false, true})
        for (long long ms = 0; ms <= 1000; ms += 5) {
            SCOPED_TRACE((adapter ? "latency timer " : "late ") + std::to_string(ms) + " ms");
            SessionFixture f(zuv_with_texts(), nullptr);
            if (adapter)
                f.com1.adapter = sim::LatencyTimer(ms * 1000);
            else
                f.com1.late_us = ms * 1000;
            ConfigState& st = f.s.st;
            load_default(st.device);
            std::snprintf(st.device.beacon_text.data(), kTextSize, "before");
            const DeviceConfig before = st.device;
            open_port(f.s.link, 1);
            send_attention(f.s.link);
            ReadResult got = reread(f.s.transfer());
            EXPECT_EQ(got == ReadResult::kRead, !f.s.link.read_failed);
            // a reply came within the read's windows: a failure says what it was
            if (ms <= 400) {
                EXPECT_NE(got, ReadResult::kNoReply);
            }
            EXPECT_EQ(
                read_or_untouched(st, before, f.s.link.read_failed, f.com1.device()->eeprom()), "");
        }
}

// The device turns late in the middle of a read (from the n-th wait on): the texts then come
// in the wait of another request, or not at all, and the read keeps nothing.
TEST(LateReplies, DeviceThatTurnsLateInTheMiddleOfARead) {
    for (long long ms : {150, 230, 300, 450})
        for (std::size_t from = 1; from <= 8; ++from) {
            SCOPED_TRACE("late " + std::to_string(ms) + " ms from wait " + std::to_string(from));
            SessionFixture f(zuv_with_texts(), nullptr);
            f.con.before_delay = [&] {
                if (f.con.delays.size() + 1 >= from) f.com1.late_us = ms * 1000;
            };
            ConfigState& st = f.s.st;
            load_default(st.device);
            const DeviceConfig before = st.device;
            open_port(f.s.link, 1);
            send_attention(f.s.link);
            reread(f.s.transfer());
            EXPECT_EQ(
                read_or_untouched(st, before, f.s.link.read_failed, f.com1.device()->eeprom()), "");
        }
}

// The quiet the texts were read in holds only until the next request: a text that goes on
// after a pause was not whole.
TEST(LateReplies, TextReplyWithoutItsReplyIsAFailedRead) {
    SessionFixture f(zuv_with_texts(), nullptr);
    f.s.start("1");
    ASSERT_EQ(f.s.link.read_failed, 0);
    const DeviceConfig before = f.s.st.device;
    // from the beacon text request on, the device answers 300 ms late: its text never comes
    // in its wait, and comes in the wait of the CW ID text, or of the second try's read
    f.con.before_delay = [&] {
        if (!f.com1.frames.empty() && f.com1.frames.back().name == "beacon text request")
            f.com1.late_us = 300000;
    };
    f.run("DISP");
    EXPECT_EQ(f.s.link.read_failed, 1);
    EXPECT_EQ(f.s.st.device.image, before.image);
    EXPECT_EQ(std::string(f.s.st.device.beacon_text.data()), "hello");
    EXPECT_EQ(std::string(f.s.st.device.cw_id_text.data()), "DE N0CALL");
}

// A clock that is no console: the link's waits move the virtual time the simulated line
// runs on, and nothing else.
struct BareClock : platform::Clock {
    explicit BareClock(testing_support::ScriptConsole& line_time) : time(line_time) {}
    void delay_ms(int ms) override {
        time.now_us += static_cast<long long>(ms) * 1000;
        delays.push_back(ms);
    }
    long now_ms() override { return static_cast<long>(time.now_us / 1000); }

    testing_support::ScriptConsole& time;
    std::vector<int> delays;
};

std::string whole_screen(const platform::Console& con) {
    std::string all;
    for (int r = 1; r <= platform::ScreenModel::kRows; ++r) all += con.screen().row_text(r);
    return all;
}

// The steps of port selection run with no console at all and say what the read came to.
TEST(LinkAlone, ReadsOnAClockOfItsOwnAndSaysWhatCame) {
    struct Case {
        const char* name;
        sim::Fault fault;
        ReadResult want;
    } cases[] = {
        {"an answer", sim::Fault::kNone, ReadResult::kRead},
        {"silence", sim::Fault::kSilent, ReadResult::kNoReply},
        {"half a reply", sim::Fault::kTruncated, ReadResult::kShort},
        {"garbage", sim::Fault::kGarbage, ReadResult::kBad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptConsole con;  // only its virtual time is used
        testing_support::SimDriver com1(con, make_device(sim::Type::kZuv, c.fault));
        testing_support::SimDriver com2(con, nullptr);
        Link link(com1, com2);
        ConfigState st;
        BareClock clock(con);
        EXPECT_EQ(open_port(link, 1), "");
        send_attention(link);
        EXPECT_EQ(read_or_default(Transfer{link, st, clock}), c.want);
        EXPECT_EQ(link.read_failed, c.want == ReadResult::kRead ? 0 : 1);
        EXPECT_EQ(st.device.telemetry(),
                  c.want == ReadResult::kRead ? 60 : 2);  // else the defaults
        ASSERT_GE(clock.delays.size(), 2u);
        EXPECT_EQ(clock.delays[0], 201);  // before the read
        EXPECT_EQ(clock.delays[1], 201);  // after the read request
        EXPECT_TRUE(con.delays.empty());
        EXPECT_EQ(con.keys_read, 0);
        EXPECT_EQ(whole_screen(con).find_first_not_of(' '), std::string::npos);
    }
}

// A line that never goes quiet (a receive line left floating): every look finds a byte.
struct EndlessNoise : Driver {
    void open(const platform::LineSettings&) override {}
    void close() override {}
    void write(byte) override {}
    int16 available() override { return 1; }
    byte read() override { return 0x55; }
    void discard_input() override {}
    void drain() override {}
};

// Waiting for the quiet before a request has an end: the read fails in bounded time.
TEST(LinkAlone, LineThatNeverGoesQuietFailsTheRead) {
    testing_support::ScriptConsole con;
    EndlessNoise com1, com2;
    Link link(com1, com2);
    ConfigState st;
    BareClock clock(con);
    EXPECT_EQ(find_device(Transfer{link, st, clock}, 1).result, ReadResult::kBad);
    EXPECT_LT(con.now_us, 3000000);
}

TEST(LinkAlone, PortThatCannotBeOpenedSaysWhy) {
    SerialDriver com1("/nonexistent/com1", "COM1"), com2("/nonexistent/com2", "COM2");
    Link link(com1, com2);
    std::string why = open_port(link, 2);
    EXPECT_NE(why.find("/nonexistent/com2"), std::string::npos) << why;
    EXPECT_EQ(link.port, &com2);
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
    EXPECT_EQ(f.s.st.image_unsaved, 0);
    EXPECT_EQ(f.s.st.beacon_text_unsaved, 0);
    EXPECT_EQ(f.s.st.unsaved_items[1], 0);
    EXPECT_EQ(f.s.st.device.beacon(), 30);
}

TEST(Perm, WithoutTextsSendsOnlyTheImage) {
    SessionFixture f(make_device(sim::Type::kJex), nullptr);
    f.s.start("1");
    f.com1.frames.clear();
    f.s.st.beacon_text_unsaved = 1;  // not sent while the beacon interval is 0
    f.run("PER 5");
    send_configuration(f.s.link, f.s.con, f.s.st.device);
    EXPECT_EQ(names(f.com1.frames),
              (std::vector<std::string>{"attention message", "image message"}));
    // the write leaves the edit state to its caller
    EXPECT_EQ(f.s.st.beacon_text_unsaved, 1);
    EXPECT_EQ(f.s.st.image_unsaved, 1);
    EXPECT_EQ(f.s.st.unsaved_items[13], 1);
}

// Writing the device, confirmed or not, begun or not, leaves the state it wrote as it was:
// only the caller clears the edits, on the outcome.
TEST(Perm, TheLinksWriteLeavesTheEditStateAlone) {
    using What = WriteOutcome::What;
    struct Case {
        sim::Fault fault;
        bool ready;
        What want;
    } cases[] = {
        {sim::Fault::kNone, true, What::kConfirmed},
        {sim::Fault::kSilent, true, What::kNoAnswer},
        {sim::Fault::kGarbage, true, What::kReadFailed},
        {sim::Fault::kNone, false, What::kNotBegun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.want));
        SessionFixture f(make_device(sim::Type::kZuv, c.fault), nullptr);
        f.s.start("1");
        f.run("B 30");
        f.run("BT hello");
        const ConfigState before = f.s.st;
        ASSERT_TRUE(before.unsaved());
        WriteOutcome out =
            write_device(f.s.link, f.s.con, f.s.st, WriteHow{{}, [&] { return c.ready; }});
        EXPECT_EQ(out.what, c.want);
        EXPECT_EQ(f.s.st.image_unsaved, before.image_unsaved);
        EXPECT_EQ(f.s.st.beacon_text_unsaved, before.beacon_text_unsaved);
        EXPECT_EQ(f.s.st.cw_id_text_unsaved, before.cw_id_text_unsaved);
        EXPECT_EQ(f.s.st.unsaved_items, before.unsaved_items);
        EXPECT_EQ(f.s.st.device.image, before.device.image);
        if (c.want == What::kConfirmed) {
            EXPECT_EQ(out.held.device.beacon(), 30);
        }
    }
}

// The write asks, once the attention message's wait is over, whether to go on: a no sends
// nothing that changes the device, and the edits stay.
TEST(Perm, WriteThatIsNotReadyStopsBeforeTheImage) {
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "ready" : "not ready");
        SessionFixture f(zuv_with_texts(), nullptr);
        f.s.start("1");
        f.com1.frames.clear();
        f.run("PER 5");
        std::size_t before = f.con.delays.size(), delays = 0;
        bool sent = send_configuration(f.s.link, f.s.con, f.s.st.device,
                                       WriteHow{{}, [&] {
                                                    delays = f.con.delays.size() - before;
                                                    return ready;
                                                }});
        EXPECT_EQ(sent, ready);
        EXPECT_EQ(delays, 1u);  // asked after the wait of the attention message
        EXPECT_EQ(f.com1.frames.size(), ready ? 4u : 1u);
        EXPECT_EQ(f.com1.frames.front().name, "attention message");
        EXPECT_EQ(f.s.st.image_unsaved, 1);  // the caller clears it, on a confirmed write
    }
}

// A text longer than the operator can type (from an earlier read) still goes out whole.
TEST(Perm, LongTextGoesBackWhole) {
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    f.s.start("1");
    f.run("B 5");
    std::string text(150, 'b');
    std::copy(text.begin(), text.end(), f.s.st.device.beacon_text.begin());
    f.run("PERM");  // the read-back takes the long reply whole, so the write is confirmed
    EXPECT_EQ(f.com1.device()->eeprom().beacon, std::string(150, 'b'));
    EXPECT_FALSE(f.s.st.unsaved());
}

}  // namespace
}  // namespace zuv
