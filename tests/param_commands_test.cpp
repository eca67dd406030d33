// The parameter commands: what each command line leaves in the bytes, members, flags and
// marks of the configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "config/command_line.h"
#include "config/command_numbers.h"
#include "config/config.h"
#include "config/edit.h"
#include "config/settings.h"
#include "link/framing.h"
#include "screen/config_screen.h"
#include "tests/support/session_fixture.h"

namespace zuv {
namespace {

using testing_support::SessionFixture;

// Runs parameter command lines on an offline session, or straight through the edit functions, and
// inspects the configuration they leave. A Case joins a device type and its lines to a check, and
// run_cases gives it a fresh session, so only lines within one case build on each other. Small
// helpers read the image at fixed positions, and the checks set those bytes against the
// DeviceConfig accessors, the unsaved flags and the marks in unsaved_items, which is indexed by
// command number. Where a mark must come from one particular line, the test calls clear_edit_state
// after its setup lines. Tests of EditOutcome look at the reported result and reason instead of
// the screen.
struct Case {
    const char* name;
    bool jex;
    std::vector<std::string> lines;
    std::function<void(const ConfigState&)> check;
};

// Entry 0 is the own call sign and entries from 1 on are the path hops. The result is six
// characters long whatever the call, so expected values carry their padding, as in "N0ABC ".
std::string call_at(const ConfigState& st, int k) {
    return std::string(
        reinterpret_cast<const char*>(&st.device.image[static_cast<std::size_t>(img::entry(k))]),
        6);
}
// The SSID sits in the byte right after the six call sign characters.
int ssid_at(const ConfigState& st, int k) {
    return st.device.image[static_cast<std::size_t>(img::entry(k) + 6)];
}
// Returned as an int so that the end marker compares as 0xFF and a failure prints a number, not a
// character.
int at(const ConfigState& st, int pos) {
    return st.device.image[static_cast<std::size_t>(pos)];
}
// The filter fills five bytes with no terminator, hence the fixed length.
std::string filter(const ConfigState& st) {
    return std::string(reinterpret_cast<const char*>(&st.device.image[img::kFilter]), 5);
}

// Every int member equals its image byte.
void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for the case starts from the defaults of its device type, so the order of
        // the cases does not matter.
        auto f = SessionFixture::offline(c.jex);
        for (const auto& l : c.lines) f->run(l);
        // The check sees the state after the last line only, and the marks it finds may come from
        // an earlier line of the same case.
        c.check(f->s.st);
    }
}

// The value and whether command number `mark` was marked with image_unsaved.
auto value_is(int (DeviceConfig::*accessor)() const, int pos, int value, int mark) {
    return [=](const ConfigState& st) {
        EXPECT_EQ((st.device.*accessor)(), value);
        EXPECT_EQ(at(st, pos), value);
        EXPECT_EQ(st.image_unsaved, 1);
        EXPECT_EQ(st.unsaved_items[static_cast<std::size_t>(mark)], 1);
    };
}

// B, CW and QUIET store what they are given up to 254, and PER has a lowest value of 1. The lowest
// POS depends on the type: 0 on ZUV, 1 on JEX. A command alone takes its default, such as 60 for
// POS, while a word that is no number keeps the value already there.
TEST(TimingCommands, ValuesClampsAndDefaults) {
    // TXD and TXDP store one and a half times the number, halves rounded up: 21 gives 31.5 and is
    // stored as 32, 169 gives 253.5 and is stored as 254. The huge inputs guard against 16-bit
    // wrapping: 99999 would wrap to -31073 and end at 0 instead of 254, and TXD 30000 scales to
    // 45000, which no longer fits a signed 16-bit value.
    run_cases({
        {"B 300", true, {"B 300"}, value_is(&DeviceConfig::beacon, 9, 254, 1)},
        {"B -5", true, {"B -5"}, value_is(&DeviceConfig::beacon, 9, 0, 1)},
        {"B alone", true, {"B 7", "B"}, value_is(&DeviceConfig::beacon, 9, 0, 1)},
        {"B x keeps the value, marks",
         false,
         {"B 7", "B x"},
         value_is(&DeviceConfig::beacon, 9, 7, 1)},
        {"B 99999 saturates", true, {"B 99999"}, value_is(&DeviceConfig::beacon, 9, 254, 1)},
        {"B -99999", true, {"B 3", "B -99999"}, value_is(&DeviceConfig::beacon, 9, 0, 1)},
        {"b,30 lower case and comma", true, {"b,30"}, value_is(&DeviceConfig::beacon, 9, 30, 1)},
        {"PER 0", true, {"PER 0"}, value_is(&DeviceConfig::period, 7, 1, 13)},
        {"PER alone", true, {"PER 9", "PER"}, value_is(&DeviceConfig::period, 7, 1, 13)},
        {"POS 0 on ZUV", false, {"POS 0"}, value_is(&DeviceConfig::position, 12, 0, 15)},
        {"POS 0 on JEX", true, {"POS 0"}, value_is(&DeviceConfig::position, 12, 1, 15)},
        {"POS alone", false, {"POS 5", "POS"}, value_is(&DeviceConfig::position, 12, 60, 15)},
        {"CW on ZUV", false, {"CW 5"}, value_is(&DeviceConfig::cw_id, 10, 5, 5)},
        {"AUTO on JEX", true, {"AUTO"}, value_is(&DeviceConfig::auto_interval, 4, 4, 22)},
        {"QUIET on JEX", true, {"QUIET 300"}, value_is(&DeviceConfig::quiet_time, 5, 254, 24)},
        {"TXD 21", true, {"TXD 21"}, value_is(&DeviceConfig::tx_delay, 6, 32, 20)},
        {"TXD 10", true, {"TXD 10"}, value_is(&DeviceConfig::tx_delay, 6, 15, 20)},
        {"TXD 1", true, {"TXD 1"}, value_is(&DeviceConfig::tx_delay, 6, 2, 20)},
        {"TXD 169", true, {"TXD 169"}, value_is(&DeviceConfig::tx_delay, 6, 254, 20)},
        {"TXD 170", true, {"TXD 170"}, value_is(&DeviceConfig::tx_delay, 6, 254, 20)},
        {"TXD 30000", true, {"TXD 30000"}, value_is(&DeviceConfig::tx_delay, 6, 254, 20)},
        {"TXD 99999", true, {"TXD 99999"}, value_is(&DeviceConfig::tx_delay, 6, 254, 20)},
        {"TXD -3", true, {"TXD -3"}, value_is(&DeviceConfig::tx_delay, 6, 0, 20)},
        {"TXD alone", true, {"TXD 5", "TXD"}, value_is(&DeviceConfig::tx_delay, 6, 32, 20)},
        {"TXD x keeps", true, {"TXD 5", "TXD x"}, value_is(&DeviceConfig::tx_delay, 6, 8, 20)},
        {"TXDP 100 on JEX",
         true,
         {"TXDP 100"},
         value_is(&DeviceConfig::ptt_release_delay, 14, 150, 3)},
        {"TXDP alone",
         true,
         {"TXDP 1", "TXDP"},
         value_is(&DeviceConfig::ptt_release_delay, 14, 15, 3)},
    });
}

// A setting of the other type changes nothing a write would send, marks nothing, and says
// why.
TEST(TimingCommands, IgnoredOnTheOtherDeviceType) {
    // jex is the type the session runs as, so each line is paired with the type that does not have
    // the setting.
    struct Row {
        const char* line;
        bool jex;
    } rows[] = {
        {"CW 7", true},    {"AUTO 7", false}, {"QUIET 7", false},
        {"TXDP 7", false}, {"STR gp", true},  {"CWI abc", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        auto f = SessionFixture::offline(r.jex);
        f->run("B 5");
        f->run("CW 5");  // CWI would take a text on the ZUV module
        // Without this the setup lines would leave their own marks, and the checks for no unsaved
        // change below would fail.
        f->s.st.clear_edit_state();
        // A copy, not a reference: the edit works on the session's own device, and there would be
        // nothing left to compare with.
        const DeviceConfig before = f->s.st.device;
        CommandLine line;
        read_command_line(line, r.line);
        EditOutcome outcome;
        // run_edit returns true for an ignored line as well, since it was still an edit command;
        // only the outcome tells that nothing was stored.
        ASSERT_TRUE(run_edit(f->s.st, line, outcome));
        const ConfigState& st = f->s.st;
        // The two texts are compared apart from the image because they are held outside it and
        // have unsaved flags of their own.
        EXPECT_EQ(st.device.image, before.image);
        EXPECT_EQ(st.device.beacon_text, before.beacon_text);
        EXPECT_EQ(st.device.cw_id_text, before.cw_id_text);
        EXPECT_FALSE(st.unsaved());
        // read_command_line has filled in line.command, which serves as the index of the mark.
        EXPECT_EQ(st.unsaved_items[static_cast<std::size_t>(line.command)], 0);
        EXPECT_EQ(outcome.result, EditOutcome::Result::kIgnored);
        EXPECT_EQ(outcome.why, EditOutcome::Why::kOtherType);
    }
}

// Each edit says what it did with the line: stored as typed, the default, clamped to what
// and why, or ignored and why.
TEST(Edits, SayWhatTheyDid) {
    using R = EditOutcome::Result;
    using W = EditOutcome::Why;
    // When several things happen to one line, a single reason is reported. "CWI a~bcdefghijklm" is
    // both too long and holds a character to replace: it is cut to twelve, the ~ becomes a blank,
    // and the outcome names kMorseReplaced, not kMorseTextCut.
    struct Row {
        bool jex;
        // Lines run first to make the edit possible: BT needs a beacon interval and CWI a CW
        // interval, otherwise the row would report the missing interval.
        std::vector<std::string> before;
        std::string line;
        // kClamped covers more than numeric limits: it also stands for cut or padded text,
        // replaced characters and dropped extra values. kIgnored means no usable value was found,
        // so "TELE x" is ignored but "TELE x 5" is clamped, its channel count being usable.
        R result;
        W why;
        // What was used instead, in the operator's terms and not as stored: TXD 170 reports 169,
        // although the byte becomes 254. For a path it is the changed hop alone, WIDE2-15, or the
        // number of hops kept, 7. It is empty when the reason says enough.
        std::string taken;
    } rows[] = {
        {false, {}, "B 30", R::kStored, W::kNone, ""},
        {false, {}, "b,+030", R::kStored, W::kNone, ""},
        {false, {}, "B", R::kDefault, W::kNone, ""},
        {false, {}, "B 300", R::kClamped, W::kLargest, "254"},
        {false, {}, "B -1", R::kClamped, W::kSmallest, "0"},
        {false, {}, "PER 0", R::kClamped, W::kSmallest, "1"},
        {true, {}, "POS 0", R::kClamped, W::kSmallest, "1"},
        {false, {}, "B 5x", R::kClamped, W::kNotWholeNumber, "5"},
        {false, {}, "B 5-0", R::kClamped, W::kNotWholeNumber, "5"},
        {false, {}, "B 5 6", R::kClamped, W::kExtraValues, ""},
        {false, {}, "B x", R::kIgnored, W::kNoNumber, ""},
        {false, {}, "TXD 169", R::kStored, W::kNone, ""},
        {false, {}, "TXD 170", R::kClamped, W::kLargest, "169"},
        {false, {}, "TXD -1", R::kClamped, W::kSmallest, "0"},
        {false, {}, "TXD x", R::kIgnored, W::kNoNumber, ""},
        {false, {}, "PTT 2", R::kClamped, W::kPttSelection, "0"},
        {false, {}, "TELE 20 2", R::kClamped, W::kExtraValues, ""},
        {true, {}, "TELE 20 2", R::kStored, W::kNone, ""},
        {true, {}, "TELE 20 3", R::kClamped, W::kChannels, "2"},
        {true, {}, "TELE x 5", R::kClamped, W::kNoNumber, ""},
        {true, {}, "TELE x", R::kIgnored, W::kNoNumber, ""},
        {false, {}, "MYC n0abc-07", R::kStored, W::kNone, ""},
        {false, {}, "MYC -", R::kStored, W::kNone, ""},
        {false, {}, "MYC n0abc-16", R::kClamped, W::kSsidRange, "N0ABC-15"},
        {false, {}, "MYC n0abc-", R::kClamped, W::kNoSsid, "N0ABC"},
        {false, {}, "MYC abcdefg-3", R::kClamped, W::kCallTooLong, "ABCDEF"},
        {false, {}, "MYC 1234567", R::kClamped, W::kCallTooLong, "123456"},
        {false, {}, "MYC a\xff", R::kClamped, W::kUnsendableByte, "A?"},
        {false, {}, "VIA", R::kDefault, W::kNone, ""},
        {false, {}, "VIA wide1-1 wide2-2", R::kStored, W::kNone, ""},
        {true, {}, "VIA a b c d e f g h", R::kClamped, W::kTooManyHops, "7"},
        {false, {}, "VIA a wide2-20", R::kClamped, W::kSsidRange, "WIDE2-15"},
        {false, {}, "VIA -1 a", R::kClamped, W::kNotAHop, ""},
        {false, {"VIA a"}, "VIA -1", R::kIgnored, W::kNoHop, ""},
        {false, {}, "MYS #a", R::kStored, W::kNone, ""},
        {false, {}, "MYS #-", R::kClamped, W::kNoTable, "#/"},
        {false, {}, "MYS x", R::kClamped, W::kNoTable, "x/"},
        {false, {}, "MYS -00", R::kClamped, W::kSymbolTooLong, "-0"},
        {false, {}, "STR gp???", R::kStored, W::kNone, ""},
        {false, {}, "STR gp", R::kClamped, W::kFilterPadded, "GP???"},
        {false, {}, "STR gprmcx", R::kClamped, W::kFilterCut, "GPRMC"},
        {false, {}, "MODE jex", R::kStored, W::kNone, ""},
        {false, {}, "MODE abc", R::kClamped, W::kUnknownType, "ZUV"},
        {false,
         {"B 5"},
         "BT " + std::string(81, 'b'),
         R::kClamped,
         W::kBeaconTextCut,
         std::string(80, 'b')},
        {false, {"B 5"}, "BT a\xff", R::kClamped, W::kUnsendableByte, "a?"},
        {false, {"B 5"}, "BT,x   ", R::kIgnored, W::kBlankText, ""},
        {false, {"B 5"}, "BT hello", R::kStored, W::kNone, ""},
        {false, {"CW 3"}, "CWI abcdefghijklm", R::kClamped, W::kMorseTextCut, "ABCDEFGHIJKL"},
        {false, {"CW 3"}, "CWI a~bcdefghijklm", R::kClamped, W::kMorseReplaced, "A BCDEFGHIJK"},
        {false, {}, "CWI abc", R::kIgnored, W::kNeedsMorse, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        auto f = SessionFixture::offline(r.jex);
        for (const std::string& l : r.before) f->run(l);
        CommandLine line;
        // The line is read and run by hand because f->run gives no access to the outcome.
        read_command_line(line, r.line);
        EditOutcome outcome;
        ASSERT_TRUE(run_edit(f->s.st, line, outcome));
        EXPECT_EQ(outcome.result, r.result);
        EXPECT_EQ(outcome.why, r.why);
        EXPECT_EQ(outcome.taken, r.taken);
    }
}

// channels is 2 or 5 and two is the flag bit behind it. On JEX a second value of 3 still means two
// channels and 4 means five; on ZUV the second value has no effect and the count stays 5.
TEST(TimingCommands, TelemetryAndChannels) {
    auto tele = [](int value, bool two, int channels) {
        return [=](const ConfigState& st) {
            EXPECT_EQ(st.device.telemetry(), value);
            EXPECT_EQ(at(st, 11), value);
            // The mask leaves the bit at its own place in the byte, so it is compared with 0
            // before it can be matched to a bool.
            EXPECT_EQ((st.device.flags() & kFlagTwoChannels) != 0, two);
            EXPECT_EQ(st.device.analog_channels(), channels);
            // The channel bit shares the flags byte with the PTT polarity, which starts out low,
            // so a command that overwrote the whole byte would be caught here.
            EXPECT_TRUE(st.device.flags() & kFlagPttLow);  // other bits kept
            EXPECT_EQ(st.unsaved_items[19], 1);
        };
    };
    // TELE alone resets the channels along with the interval, while "TELE 30" changes the interval
    // only, so 20 2 followed by 30 still has two channels.
    run_cases({
        {"TELE alone on ZUV", false, {"TELE"}, tele(60, false, 5)},
        {"TELE alone on JEX", true, {"TELE 20 2", "TELE"}, tele(10, false, 5)},
        {"TELE 20 2 on JEX", true, {"TELE 20 2"}, tele(20, true, 2)},
        {"TELE 20 3 on JEX", true, {"TELE 20 3"}, tele(20, true, 2)},
        {"TELE 20 4 on JEX", true, {"TELE 20 4"}, tele(20, false, 5)},
        {"TELE 10,2 with a comma", true, {"TELE 10,2"}, tele(10, true, 2)},
        {"TELE 30 keeps channels", true, {"TELE 20 2", "TELE 30"}, tele(30, true, 2)},
        {"TELE 20 2 on ZUV", false, {"TELE 20 2"}, tele(20, false, 5)},
    });
}

// The flag is the reverse of the number typed: PTT 0 sets kFlagPttLow and PTT 1 clears it. Other
// numbers count as 0, and a word leaves the bit as it was.
TEST(TimingCommands, PttPolarity) {
    auto ptt_low = [](bool low) {
        return [=](const ConfigState& st) {
            EXPECT_EQ((st.device.flags() & kFlagPttLow) != 0, low);
            EXPECT_TRUE(st.device.flags() & kFlagJex);  // the device-type bit stays
            EXPECT_EQ(st.unsaved_items[16], 1);
        };
    };
    // The cases that expect low go through PTT 1 first, because low is the starting state and a
    // command that did nothing would otherwise pass.
    run_cases({
        {"PTT 1", true, {"PTT 1"}, ptt_low(false)},
        {"PTT 0", true, {"PTT 1", "PTT 0"}, ptt_low(true)},
        {"PTT 2", true, {"PTT 1", "PTT 2"}, ptt_low(true)},
        {"PTT -1", true, {"PTT 1", "PTT -1"}, ptt_low(true)},
        {"PTT alone", true, {"PTT 1", "PTT"}, ptt_low(true)},
        {"PTT x keeps", true, {"PTT 1", "PTT x"}, ptt_low(false)},
    });
}

// The call is upper-cased and padded with blanks to six characters, and the SSID is held to 0 to
// 15.
TEST(FieldCommands, OwnCallSign) {
    auto own = [](const char* call, int ssid) {
        return [=](const ConfigState& st) {
            EXPECT_EQ(call_at(st, 0), call);
            EXPECT_EQ(ssid_at(st, 0), ssid);
            EXPECT_EQ(st.unsaved_items[11], 1);
            EXPECT_EQ(st.image_unsaved, 1);
        };
    };
    // An SSID is read only when the dash comes within reach of a six-letter call: abcdef-3 keeps
    // its 3, but abcdefg-3 loses the seventh letter and the SSID with it. In ab--3 the SSID reads
    // as -3 and is raised to 0.
    run_cases({
        {"MYC n0abc-9", true, {"MYC n0abc-9"}, own("N0ABC ", 9)},
        {"MYC ab-20", true, {"MYC ab-20"}, own("AB    ", 15)},
        {"MYC ab--3", true, {"MYC ab--3"}, own("AB    ", 0)},
        {"MYC abcdefgh", true, {"MYC abcdefgh"}, own("ABCDEF", 0)},
        {"MYC abcdef-3", true, {"MYC abcdef-3"}, own("ABCDEF", 3)},
        {"MYC abcdefg-3", true, {"MYC abcdefg-3"}, own("ABCDEF", 0)},
        {"MYC -5", true, {"MYC -5"}, own("      ", 5)},
        {"MYC ab- is SSID 0", true, {"MYC ab-7", "MYC ab-"}, own("AB    ", 0)},
        {"MYC alone", true, {"MYC ab-7", "MYC"}, own("NOCALL", 0)},
        {"MYC of byte 0xFF", true, {"MYC a\xff"}, own("A?    ", 0)},
    });
}

TEST(FieldCommands, Path) {
    // An entry takes eight bytes: six of call sign, one of SSID and one that is 1 when another
    // entry follows and 0 on the last. For the own call that last byte is 29, for the first hop
    // 37, then 45 and so on. A 0xFF stands right after the last entry, at 30 plus 8 for each hop.
    run_cases({
        {"VIA wide1-1,wide2-2",
         false,
         {"VIA wide1-1,wide2-2"},
         [](const ConfigState& st) {
             EXPECT_EQ(call_at(st, 1), "WIDE1 ");
             EXPECT_EQ(ssid_at(st, 1), 1);
             EXPECT_EQ(call_at(st, 2), "WIDE2 ");
             EXPECT_EQ(ssid_at(st, 2), 2);
             // Set in the own call's entry, because a path follows it at all.
             EXPECT_EQ(at(st, 29), 1);
             EXPECT_EQ(at(st, 37), 1);
             EXPECT_EQ(at(st, 45), 0);
             // Two hops put the end marker at 30 + 2 * 8 = 46.
             EXPECT_EQ(at(st, 46), 0xFF);
             EXPECT_EQ(st.device.hop_count(), 2);
             EXPECT_EQ(st.unsaved_items[21], 1);
         }},
        {"VIA wide",
         false,
         {"VIA wide"},
         [](const ConfigState& st) {
             EXPECT_EQ(at(st, 29), 1);
             EXPECT_EQ(call_at(st, 1), "WIDE  ");
             // A hop typed without an SSID gets 0, so a value from an earlier path cannot remain
             // in this byte.
             EXPECT_EQ(at(st, 36), 0);
             EXPECT_EQ(at(st, 37), 0);
             EXPECT_EQ(at(st, 38), 0xFF);
         }},
        {"VIA a b c d",
         false,
         {"VIA a b c d"},
         [](const ConfigState& st) {
             EXPECT_EQ(at(st, 29), 3);
             EXPECT_EQ(at(st, 37), 1);
             EXPECT_EQ(at(st, 45), 1);
             EXPECT_EQ(at(st, 53), 1);
             // The chain runs 1, 1, 1, 1 over bytes 29 to 53 and stops at the fourth hop, in byte
             // 61.
             EXPECT_EQ(at(st, 61), 0);
             EXPECT_EQ(at(st, 62), 0xFF);
             EXPECT_EQ(st.device.hop_count(), 4);
         }},
        {"nine hops on ZUV",
         false,
         {"VIA a b c d e f g h i"},
         [](const ConfigState& st) {
             // ZUV takes eight hops, so the ninth is dropped, the eighth is closed as the last,
             // and the marker lands at 30 + 64 = 94.
             EXPECT_EQ(st.device.hop_count(), 8);
             EXPECT_EQ(at(st, 93), 0);
             EXPECT_EQ(at(st, 94), 0xFF);
             EXPECT_EQ(call_at(st, 8), "H     ");
         }},
        {"eight hops on JEX",
         true,
         {"VIA a b c d e f g h"},
         [](const ConfigState& st) {
             // JEX has room for one hop less, which brings the marker to 30 + 56 = 86.
             EXPECT_EQ(st.device.hop_count(), 7);
             EXPECT_EQ(at(st, 85), 0);
             EXPECT_EQ(at(st, 86), 0xFF);
         }},
        {"VIA 1 -2 a skips -2",
         false,
         {"VIA 1 -2 a"},
         [](const ConfigState& st) {
             // The skipped word leaves no gap: A moves up to become the second hop.
             EXPECT_EQ(st.device.hop_count(), 2);
             EXPECT_EQ(call_at(st, 1), "1     ");
             EXPECT_EQ(call_at(st, 2), "A     ");
         }},
        {"four hops then VIA x",
         false,
         {"VIA a b c d", "VIA x"},
         [](const ConfigState& st) {
             EXPECT_EQ(at(st, 29), 1);
             EXPECT_EQ(call_at(st, 1), "X     ");
             // A shorter path must close the chain at its own last hop and move the marker back
             // from 62 to 38; otherwise the old hops would still count.
             EXPECT_EQ(at(st, 37), 0);
             EXPECT_EQ(at(st, 38), 0xFF);
             EXPECT_EQ(st.device.hop_count(), 1);
         }},
        {"VIA alone clears",
         false,
         {"VIA a b", "VIA"},
         [](const ConfigState& st) {
             // With no hop the own call becomes the last entry, so its byte 29 drops to 0 and the
             // marker follows directly at 30.
             EXPECT_EQ(at(st, 29), 0);
             EXPECT_EQ(at(st, 30), 0xFF);
             EXPECT_EQ(st.device.hop_count(), 0);
         }},
        {"VIA with no hop keeps the path",
         false,
         {"VIA a b", "VIA -1 ,"},
         [](const ConfigState& st) {
             // When no word of the line is a usable hop the old path stays whole, unlike VIA
             // alone, which clears it.
             EXPECT_EQ(st.device.hop_count(), 2);
             EXPECT_EQ(at(st, 29), 1);
             EXPECT_EQ(at(st, 46), 0xFF);
             EXPECT_EQ(st.unsaved_items[21], 1);
         }},
        {"MYC leaves the path",
         false,
         {"VIA a b", "MYC k1"},
         [](const ConfigState& st) {
             // MYC rewrites the call and SSID just in front of byte 29, and zeroing that byte too
             // would cut off the path.
             EXPECT_EQ(at(st, 29), 1);
             EXPECT_EQ(st.device.hop_count(), 2);
         }},
    });
}

TEST(FieldCommands, SymbolAndFilter) {
    // hl is the numeric value of symbol_table(): 0 for the / table, 1 for the backslash table and
    // 2 for an overlay, where the table byte holds the overlay character itself.
    auto sym = [](char symbol, char table, int hl) {
        return [=](const ConfigState& st) {
            EXPECT_EQ(st.device.symbol(), symbol);
            EXPECT_EQ(st.device.symbol_table_byte(), table);
            EXPECT_EQ(static_cast<int>(st.device.symbol_table()), hl);
            EXPECT_EQ(st.unsaved_items[12], 1);
        };
    };
    auto str = [](const char* f) {
        return [=](const ConfigState& st) {
            EXPECT_EQ(filter(st), f);
            EXPECT_EQ(st.unsaved_items[27], 1);
        };
    };
    // Overlays are a digit or a letter, the letter upper-cased. Any other table character, or
    // none, falls back to /.
    run_cases({
        {"MYS alone", true, {"MYS k\\", "MYS"}, sym('/', '/', 0)},
        {"MYS >/", true, {"MYS >/"}, sym('>', '/', 0)},
        {"MYS k\\", true, {"MYS k\\"}, sym('k', '\\', 1)},
        {"MYS #a", true, {"MYS #a"}, sym('#', 'A', 2)},
        {"MYS #- names no table", true, {"MYS #-"}, sym('#', '/', 0)},
        {"MYS >! names no table", true, {"MYS >!"}, sym('>', '/', 0)},
        {"MYS 07 digit overlay", true, {"MYS 07"}, sym('0', '7', 2)},
        {"MYS x", true, {"MYS x"}, sym('x', '/', 0)},
        {"MYS x and a high byte", true, {"MYS x\xe9"}, sym('x', '/', 0)},
        {"STR gp", false, {"STR gp"}, str("GP???")},
        {"STR ?prmc", false, {"STR ?prmc"}, str("?PRMC")},
        {"STR gprmcx", false, {"STR gprmcx"}, str("GPRMC")},
        {"STR alone", false, {"STR gp", "STR"}, str("GPRMC")},
    });
}

// The symbol row that MYS leaves is the row that a read of the image it wrote gives back,
// whatever the table character.
TEST(FieldCommands, SymbolShownIsWhatTheNextReadGives) {
    // Redraws the configuration from the session's current state and picks the row by its label,
    // so the test does not depend on where the row stands.
    auto symbol_row = [](SessionFixture& f) {
        display_config(f.con, ScreenInputs{f.s.st, 1, 0, 0}, &f.s.st.device);
        for (int r = 1; r <= 25; ++r) {
            std::string text = f.con.screen().row_text(r);
            if (text.find("MYSymbol") != std::string::npos) return text;
        }
        return std::string();
    };
    // Code 0 is left out, and strchr would skip it too, since it also matches the terminator of
    // the list.
    for (int code = 1; code < 256; ++code) {
        char t = static_cast<char>(code);
        if (std::strchr(" \t\n,", t)) continue;  // these end the token
        SCOPED_TRACE(code);
        auto f = SessionFixture::offline(false);
        f->run(std::string("MYS x") + t);
        std::string edited = symbol_row(*f);
        // Needed because symbol_row returns an empty string when the label is missing, and two
        // empty strings would pass the comparison at the end.
        ASSERT_NE(edited.find("MYSymbol"), std::string::npos);
        ConfigState& st = f->s.st;
        // Builds the reply a device holding this image would send: a two-byte header, then the
        // image from position 4 up to but not including the end marker, whose place depends on the
        // number of hops.
        std::vector<byte> reply = {'A', 'P'};
        for (int i = 4; i < img::end_marker(st.device.hop_count()); ++i) reply.push_back(at(st, i));
        // Parsing writes into the same device that the screen is drawn from, so the second
        // symbol_row shows the reread values.
        ASSERT_TRUE(parse_config_reply(reply, st.device));
        EXPECT_EQ(symbol_row(*f), edited);
    }
}

// BT needs a nonzero beacon interval and a blank after the command word. Blanks before the text
// are skipped and those after it kept, so "BT  a\tb  " stores "a\tb  ".
TEST(TextCommands, BeaconText) {
    struct TextCase {
        const char* name;
        std::vector<std::string> lines;
        std::string beacon_text;
        // Whether the last line alone marks BT. A line of blanks does so even though the old text
        // is kept.
        bool marked;
        const char* message;  // shown before the key wait, or nullptr
    } cases[] = {
        {"BT hello, world", {"B 5", "BT hello, world"}, "hello, world", true, nullptr},
        {"BT alone", {"B 5", "BT"}, "", false, "Command format:  BText <text>"},
        {"BT,hello has no space", {"B 5", "BT,hello"}, "", false, "Command format:  BText <text>"},
        {"BT with beacon 0",
         {"BT hello"},
         "",
         false,
         "Beacon interval (B) must be non-zero to set beacon text (BT)."},
        {"BT blanks keep the text", {"B 5", "BT abc", "BT    "}, "abc", true, nullptr},
        {"BT cuts at 80",
         {"B 5", "BT " + std::string(100, 'q')},
         std::string(80, 'q'),
         true,
         nullptr},
        {"BT keeps inner tabs", {"B 5", "BT  a\tb  "}, "a\tb  ", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = SessionFixture::offline(false);
        for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) f->run(c.lines[i]);
        // Clears the marks of the setup lines, so those checked below belong to the last line.
        f->s.st.clear_edit_state();
        f->con.key_ahead('z');  // typed early: must not answer the message
        // Queued in advance for the wait that follows a message, as nobody is there to press a
        // key.
        f->con.key('k');
        f->run(c.lines.back());
        EXPECT_EQ(std::string(f->s.st.device.beacon_text.data()), c.beacon_text);
        EXPECT_EQ(f->s.st.beacon_text_unsaved, c.marked);
        EXPECT_EQ(f->s.st.unsaved_items[2], c.marked);
        // The beacon text is not part of the image, so it raises its own unsaved flag and leaves
        // this one alone.
        EXPECT_EQ(f->s.st.image_unsaved, 0);
        if (c.message) {
            // The cursor has moved to the row below the message, hence the minus one.
            std::string shown = f->con.screen().row_text(f->con.screen().row() - 1);
            EXPECT_EQ(shown.substr(0, std::strlen(c.message)), c.message);
            EXPECT_EQ(f->con.keys_read, 2);  // the early key dropped, then one key
        }
    }
}

// The text is cut to twelve characters first and filtered afterwards. In abcdefghijklmn~ the ~ is
// already gone when the filter runs, so no notice appears; in abc_def! both odd characters become
// blanks and one does.
TEST(TextCommands, CwIdTextAndItsFilter) {
    struct TextCase {
        const char* name;
        std::string line;
        std::string cw_id_text;
        bool notice;
    } cases[] = {
        {"CWI de n0abc", "CWI de n0abc", "DE N0ABC", false},
        {"CWI abc_def!", "CWI abc_def!", "ABC DEF ", true},
        {"twelve kept before filtering", "CWI abcdefghijklmn~", "ABCDEFGHIJKL", false},
        {"a high byte", "CWI a\x82z", "A Z", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = SessionFixture::offline(false);
        // CWI is refused while the CW interval is 0.
        f->run("CW 3");
        f->con.key('k');
        f->run(c.line);
        EXPECT_EQ(std::string(f->s.st.device.cw_id_text.data()), c.cw_id_text);
        EXPECT_EQ(f->s.st.cw_id_text_unsaved, 1);
        EXPECT_EQ(f->s.st.unsaved_items[6], 1);
        // The notice waits for a key and takes the queued one; without a notice that key must stay
        // unread.
        EXPECT_EQ(f->con.keys_read, c.notice ? 1 : 0);
        if (c.notice) {
            const auto& m = f->con.screen();
            // The rows are joined because only the wording of the notice matters here, not its
            // position.
            std::string all;
            for (int r = 1; r <= 25; ++r) all += m.row_text(r);
            EXPECT_NE(all.find("   CW ID string is limited to characters with ASCII values"),
                      std::string::npos);
            EXPECT_NE(all.find("       \"" + c.cw_id_text + "\""), std::string::npos);
        }
    }
}

TEST(TextCommands, CwIdNeedsItsInterval) {
    auto f = SessionFixture::offline(false);
    // The refusal shows a message and waits, so a key has to be ready before the line is run.
    f->con.key('k');
    f->run("CWI abc");
    EXPECT_EQ(f->s.st.cw_id_text_unsaved, 0);
    EXPECT_EQ(f->s.st.unsaved_items[6], 0);
    EXPECT_EQ(f->con.keys_read, 1);
}

// The text commands leave what the operator is to be told; no console is there to tell it.
TEST(TextCommands, OutcomesWithoutAConsole) {
    using Why = EditOutcome::Why;
    // These rows call the edit functions directly, with no session or screen, so the outcome is
    // the only way a refusal can show.
    struct OutcomeCase {
        const char* line;
        void (*edit)(Edit);
        int16 command;
        int16 interval;  // the beacon interval for BT, the CW ID interval for CWI
        Why why;
        std::string text;
    } cases[] = {
        {"BT hello", BT_command, kCmdBT, 0, Why::kNeedsBeacon, ""},
        {"BT", BT_command, kCmdBT, 5, Why::kBeaconFormat, ""},
        {"BT hello", BT_command, kCmdBT, 5, Why::kNone, ""},
        {"CWI abc", CWI_command, kCmdCWI, 0, Why::kNeedsMorse, ""},
        {"CWI", CWI_command, kCmdCWI, 3, Why::kMorseFormat, ""},
        {"CWI de n0abc", CWI_command, kCmdCWI, 3, Why::kNone, ""},
        {"CWI abc_def!", CWI_command, kCmdCWI, 3, Why::kMorseReplaced, "ABC DEF "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ConfigState st;
        load_default(st.device);
        st.type = DeviceType::kZuv;
        // Both intervals get the same value, so one field in the table can serve BT and CWI alike.
        st.device.set_beacon(c.interval);
        st.device.set_cw_id(c.interval);
        CommandLine line;
        std::strcpy(line.cut.data(), c.line);
        // Copied before tokenize gets the line, so typed holds the text just as it was entered.
        line.typed = line.cut;
        tokenize(line);
        // Set by hand, since read_command_line is not used here; the mark is later looked up under
        // the same number.
        line.command = c.command;
        EditOutcome outcome;
        c.edit(Edit{st, line, outcome});
        EXPECT_EQ(outcome.why, c.why);
        EXPECT_EQ(outcome.taken, c.text);
        // Replacing characters is a notice, not a refusal: the text was stored, so the command is
        // still marked.
        bool refused = c.why != Why::kNone && c.why != Why::kMorseReplaced;
        EXPECT_EQ(st.unsaved_items[static_cast<std::size_t>(c.command)], refused ? 0 : 1);
    }
}

// Gives the parameters values that differ from the defaults first, so a reset that did nothing
// would show.
TEST(ModeCommand, SwitchesAndResets) {
    auto f = SessionFixture::offline(false);
    f->run("B 9");
    f->run("CW 9");
    f->run("PER 9");
    f->run("STR gp");
    f->run("TXD 5");
    // Eight hops fit on ZUV but are one too many for JEX, which makes the switch shorten the path.
    f->run("VIA a b c d e f g h");
    f->s.st.clear_edit_state();
    f->run("MODE jex");
    // A reference to the live state, so the checks after the later MODE lines see their effect
    // without fetching it again.
    const ConfigState& st = f->s.st;
    EXPECT_EQ(st.type, DeviceType::kJex);
    EXPECT_EQ(st.device.beacon(), 0);
    EXPECT_EQ(st.device.cw_id(), 0);
    EXPECT_EQ(st.device.period(), 1);
    EXPECT_EQ(st.device.position(), 60);
    EXPECT_EQ(st.device.auto_interval(), 4);
    EXPECT_EQ(st.device.quiet_time(), 2);
    EXPECT_EQ(st.device.telemetry(), 10);
    EXPECT_EQ(filter(st), "GPRMC");
    EXPECT_TRUE(st.device.flags() & kFlagJex);
    EXPECT_EQ(st.device.tx_delay(), 8);  // left alone
    // Marks are expected for what the switch reset, and for VIA (21), because the path was cut.
    for (int mark : {1, 5, 13, 15, 22, 24, 19, 27, 21})
        EXPECT_EQ(st.unsaved_items[static_cast<std::size_t>(mark)], 1) << mark;
    EXPECT_EQ(st.unsaved_items[23], 0);
    // TXD keeps its value through the switch and so must not be marked as changed.
    EXPECT_EQ(st.unsaved_items[20], 0);
    EXPECT_EQ(st.image_unsaved, 1);
    // The eighth hop is gone: the seventh now ends the chain at byte 85, and the marker has moved
    // from 94 to 86.
    EXPECT_EQ(st.device.hop_count(), 7);
    EXPECT_EQ(at(st, 85), 0);
    EXPECT_EQ(at(st, 86), 0xFF);

    f->s.st.clear_edit_state();
    // Naming the current type must not reset values or leave anything to write, which the cleared
    // flag can show.
    f->run("MODE JEX");  // already JEX: nothing
    EXPECT_EQ(st.image_unsaved, 0);
    f->run("MODE xyz");  // anything else is ZUV
    EXPECT_EQ(st.type, DeviceType::kZuv);
    // The ZUV default of 60 replaces the JEX default of 10, so the reset works in this direction
    // too.
    EXPECT_EQ(st.device.telemetry(), 60);
    EXPECT_FALSE(st.device.flags() & kFlagJex);
}

// MODE resets each parameter to what its command takes with no argument on the new type.
TEST(ModeCommand, ResetsToTheNoArgumentValues) {
    // The commands whose values MODE resets, each to be run with no argument as the yardstick.
    const char* no_arg[] = {"B", "CW", "PER", "POS", "AUTO", "QUIET", "TELE", "STR"};
    for (bool jex : {false, true}) {
        SCOPED_TRACE(jex);
        // Starts on the opposite type, because MODE does nothing when the type is already the one
        // named.
        auto f = SessionFixture::offline(!jex);
        for (const char* line :
             {"B 9", "CW 9", "PER 9", "POS 9", "AUTO 9", "QUIET 9", "TELE 9", "STR gpgga"})
            f->run(line);
        f->run(jex ? "MODE jex" : "MODE zuv");
        // A copy, since the lines below go on changing the session's device.
        const DeviceConfig after_mode = f->s.st.device;
        // Moves the values away from the defaults again; otherwise a bare command that did nothing
        // would still match. Lines for settings the type lacks are ignored and do no harm.
        for (const char* line :
             {"B 7", "CW 7", "PER 7", "POS 7", "AUTO 7", "QUIET 7", "TELE 7", "STR gpgsv"})
            f->run(line);
        for (const char* line : no_arg) f->run(line);
        const DeviceConfig& h = f->s.st.device;
        // Comparing the whole image also catches a bare command that touches a byte MODE left
        // alone.
        EXPECT_EQ(h.image, after_mode.image);
        // Ties the result to a known number, as the comparison above would also hold if both ways
        // gave the same wrong default.
        EXPECT_EQ(h.telemetry(), jex ? 10 : 60);
    }
}

}  // namespace
}  // namespace zuv
