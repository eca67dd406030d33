#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/command_line.h"
#include "config/edit.h"
#include "config/settings.h"

namespace zuv {
namespace {

// The keyword as typed, exactly: an alias finds its command, a prefix or a longer word none.
TEST(CommandNumber, ExactMatchOnly) {
    struct Case {
        const char* word;
        int16 number;
    } cases[] = {
        {"B", kCmdB},
        {"BT", kCmdBT},
        {"H", kCmdH},
        {"HELP", kCmdH},
        {"PER", kCmdPER},
        {"PERM", kCmdPERM},
        {"KESTRAN", kCmdKESTRAN},  // listed nowhere, typed all the same
        // no match: empty, the end entry, lower case, a prefix, extra characters
        {"", 0},
        {"*", 0},
        {"b", 0},
        {"PE", 0},
        {"PERMX", 0},
        {"BLINKS", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(command_number(c.word), c.number);
    }
}

// Every keyword and alias of both tables finds its own row.
TEST(CommandNumber, EveryKeywordFindsItsRow) {
    auto check = [&](const char* word, Command number) {
        if (!word) return;
        SCOPED_TRACE(word);
        EXPECT_EQ(command_number(word), number);
    };
    for (const Setting& r : settings()) check(r.keyword, r.number);
    for (const Action& r : actions())
        for (const char* word : {r.keyword, r.alias}) check(word, r.number);
}

// What each setting owns: a device that holds one owned byte, bit or text otherwise names
// that setting and no other; what no setting owns names none.
TEST(SettingTable, ADeviceThatDiffersInOneOwnedPlaceNamesThatSettingAlone) {
    ConfigState written;
    load_default(written.device);
    written.device.set_beacon(3);
    written.device.set_cw_id(4);
    std::strcpy(written.device.beacon_text.data(), "beacon");
    std::strcpy(written.device.cw_id_text.data(), "DE N0CALL");
    using Change = void (*)(DeviceConfig&);
    struct Case {
        const char* what;
        Change change;
        std::vector<Command> named;
    } cases[] = {
        {"call", [](DeviceConfig& c) { c.set(img::kEntry0 + 2, 'X'); }, {kCmdMYC}},
        {"ssid", [](DeviceConfig& c) { c.set(img::kEntry0 + img::kSsid, 5); }, {kCmdMYC}},
        {"path", [](DeviceConfig& c) { c.set(img::kPathCont, 1); }, {kCmdVIA}},
        {"end marker", [](DeviceConfig& c) { c.set(img::end_marker(0), 0); }, {kCmdVIA}},
        {"type bit", [](DeviceConfig& c) { c.set_flag(kFlagJex, !c.flag(kFlagJex)); }, {kCmdMODE}},
        {"ptt bit",
         [](DeviceConfig& c) { c.set_flag(kFlagPttLow, !c.flag(kFlagPttLow)); },
         {kCmdPTT}},
        {"channel bit", [](DeviceConfig& c) { c.set_flag(kFlagTwoChannels, true); }, {kCmdTELE}},
        {"symbol", [](DeviceConfig& c) { c.set(img::kSymbol, '#'); }, {kCmdMYS}},
        {"table", [](DeviceConfig& c) { c.set(img::kSymtable, '\\'); }, {kCmdMYS}},
        {"tx delay", [](DeviceConfig& c) { c.set(img::kTxsync, 9); }, {kCmdTXD}},
        {"ptt delay", [](DeviceConfig& c) { c.set(img::kTxdp, 9); }, {kCmdTXDP}},
        {"period", [](DeviceConfig& c) { c.set(img::kPer, 9); }, {kCmdPER}},
        {"position", [](DeviceConfig& c) { c.set(img::kPosit, 9); }, {kCmdPOS}},
        {"filter", [](DeviceConfig& c) { c.set(img::kFilter + 4, 'A'); }, {kCmdSTR}},
        {"telemetry", [](DeviceConfig& c) { c.set(img::kTele, 9); }, {kCmdTELE}},
        {"beacon", [](DeviceConfig& c) { c.set(img::kBeacon, 9); }, {kCmdB}},
        {"cw id", [](DeviceConfig& c) { c.set(img::kMorse, 9); }, {kCmdCW}},
        {"auto", [](DeviceConfig& c) { c.set(img::kAuto, 9); }, {kCmdAUTO}},
        {"quiet", [](DeviceConfig& c) { c.set(img::kQuiet, 9); }, {kCmdQUIET}},
        {"beacon text", [](DeviceConfig& c) { c.beacon_text[2] = 'x'; }, {kCmdBT}},
        {"cw id text", [](DeviceConfig& c) { c.cw_id_text[0] = 'X'; }, {kCmdCWI}},
        {"byte 13", [](DeviceConfig& c) { c.set(13, 9); }, {}},
        {"another flag bit", [](DeviceConfig& c) { c.set_flag(0x80, true); }, {}},
        {"behind the end marker", [](DeviceConfig& c) { c.set(img::end_marker(0) + 1, 7); }, {}},
        {"behind a text's end", [](DeviceConfig& c) { c.beacon_text[100] = 'x'; }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ConfigState held = written;
        k.change(held.device);
        EXPECT_EQ(differing_settings(written, held), k.named);
    }
    // A text that was not sent is no difference.
    ConfigState silent = written;
    silent.device.set_beacon(0);
    ConfigState held = silent;
    held.device.beacon_text[0] = 'x';
    EXPECT_EQ(differing_settings(silent, held), std::vector<Command>{});
}

std::vector<int> marked(const ConfigState& st) {
    std::vector<int> out;
    for (int n = 1; n <= kCommandCount; ++n)
        if (st.unsaved_items[static_cast<std::size_t>(n)]) out.push_back(n);
    return out;
}

// Each row's edit is its own and keeps to the types of its row: on a type it runs on it marks
// its item and no other, on any other type it does nothing.
TEST(SettingTable, EachEditMarksItsOwnItemOnTheTypesOfItsRow) {
    for (const Setting& s : settings()) {
        if (s.value == Value::kDeviceType) continue;
        for (DeviceType type : {DeviceType::kZuv, DeviceType::kJex}) {
            SCOPED_TRACE(std::string(s.keyword) +
                         (type == DeviceType::kJex ? " on JEX" : " on ZUV"));
            ConfigState st;
            load_default(st.device);
            st.type = type;
            st.device.set_beacon(1);
            st.device.set_cw_id(1);
            CommandLine line;
            read_command_line(line, std::string(s.keyword) + " 1");
            EditOutcome outcome;
            ASSERT_TRUE(run_edit(st, line, outcome));
            std::vector<int> want;
            if (includes(s.runs_on, type)) want.push_back(s.number);
            EXPECT_EQ(marked(st), want);
        }
    }
}

// A time said in words: each part that is not 0, singular for 1; 0 is "0 seconds".
TEST(SettingWords, TimeInWords) {
    struct Case {
        long seconds;
        const char* words;
    } cases[] = {
        {0, "0 seconds"},           {1, "1 second"},           {59, "59 seconds"},
        {60, "1 minute"},           {61, "1 minute 1 second"}, {3600, "1 hour"},
        {7260, "2 hours 1 minute"}, {3601, "1 hour 1 second"},
    };
    for (const auto& c : cases) EXPECT_EQ(time_words(c.seconds), c.words) << c.seconds;
}

// Every row has a plain name, and an interval that 0 turns off says so rather than naming no
// time.
TEST(SettingWords, EveryRowIsNamedAndZeroSaysOff) {
    ConfigState st;
    load_default(st.device);
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.keyword);
        ASSERT_NE(s.words.name, nullptr);
        if (!s.words.zero) continue;
        DeviceConfig c = st.device;
        c.set(s.owns.from, 0);
        std::string said = value_words(s, c, DeviceType::kZuv);
        EXPECT_EQ(said.substr(0, 7), "0, off") << said;
    }
}

}  // namespace
}  // namespace zuv
