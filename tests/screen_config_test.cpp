// The configuration screen, cell by cell, on the screen model.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "config/config.h"
#include "link/framing.h"
#include "screen/config_screen.h"
#include "tests/support/script_console.h"

namespace zuv {
namespace {

using testing_support::ScriptConsole;

// An 80-column row with texts placed at their columns.
std::string row(std::initializer_list<std::pair<int, std::string>> parts) {
    // Columns count from 1 and the string from 0, so {35, "COM1"} fills indexes 34 to 37. A text
    // must end by column 80: replace would make the row longer, and it could then never equal a
    // row of the screen. Where texts overlap, the later one wins.
    std::string r(80, ' ');
    for (const auto& [col, text] : parts)
        r.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return r;
}

// What one drawing of the screen depends on, and the console that receives it. A test changes the
// state first, calls draw, then compares the returned model with rows built by row() or with
// single cells.
struct Fixture {
    ConfigState st;
    int16 comport = 1;
    bool read_failed = false;
    bool blink = false;
    ScriptConsole con;

    // The result refers to the model inside con, so the fixture must outlive it; tests keep the
    // fixture in a named variable for that reason.
    const platform::ScreenModel& draw() {
        display_config(con, ScreenInputs{st, comport, read_failed, blink}, &st.device);
        return con.screen();
    }
};

// The defaults after a failed read: the JEX encoder.
Fixture defaults() {
    Fixture f;
    load_default(f.st.device);
    // The type is kept beside the device image, not in it, so load_default on the image does not
    // choose it.
    f.st.type = DeviceType::kJex;
    // Turns the link text on row 1 into "Comm Link FAILURE".
    f.read_failed = true;
    return f;
}

// Writes one address into the image: entry 0 is the device's own call, and entries from 1 are the
// hops of the path. The call may have at most six characters, since nothing here cuts a longer
// one.
void set_entry(DeviceConfig& c, int k, const char* call, int ssid, int cont) {
    byte* e = &c.image[static_cast<std::size_t>(img::entry(k))];
    // Blanks first, then the call without its terminating zero, so "H1" is stored as H1 and four
    // blanks.
    std::memset(e, ' ', 6);
    std::memcpy(e, call, std::strlen(call));
    e[img::kSsid] = static_cast<byte>(ssid);
    e[img::kCont] = static_cast<byte>(cont);
}

// A path of n hops H1..Hn with SSID k on hop k, the image as the device would send it.
void set_path(Fixture& f, int n) {
    DeviceConfig& c = f.st.device;
    // The byte is 0 for no path, 1 for up to three hops and 3 for more. With n = 5 it is 3, hops 1
    // to 4 say that another follows, and hop 5 does not.
    c.image[img::kPathCont] = n == 0 ? 0 : n <= 3 ? 1 : 3;
    for (int k = 1; k <= n; ++k) set_entry(c, k, ("H" + std::to_string(k)).c_str(), k, k < n);
    // The marker's place depends on the number of hops, so it is written for an empty path too.
    c.image[static_cast<std::size_t>(img::end_marker(n))] = kMarker;
}

// Compares full rows, trailing blanks included. Rows that are not in the map are not checked, and
// a mismatch does not stop the rows after it.
void expect_rows(const platform::ScreenModel& m, const std::map<int, std::string>& rows) {
    for (const auto& [r, text] : rows) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(m.row_text(r), text);
    }
}

TEST(ConfigScreen, DefaultJexScreenRowByRow) {
    Fixture f = defaults();
    // The times below build on each other. PER is 1 second, POSition 60 of those, or 00:01:00, and
    // TELEmetry 2 of those, or 00:02:00. AUTO 4 likewise gives 00:04:00, while QUIET counts 5
    // seconds each, so 2 gives 00:10.
    const auto& m = f.draw();
    expect_rows(
        m,
        {
            {1, row({{1, "  JEX Configuration v1.07"},
                     {35, "COM1"},
                     {45, "\"JEX\""},
                     {61, "Comm Link FAILURE"}})},
            {2, " " + std::string(77, '=') + "  "},
            {3, row({{1, "  MYCall [xxxxxx][-n]"}, {35, "NOCALL"}})},
            {4, row({{1, "  VIA [xxxxxx][-n] [,xxxxxx][-n] ..."}})},
            {5, row({{4, "-- NONE --"}})},
            {6, row({{1, "  PTT [0|1]"}, {35, "0 (active low)"}})},
            {7, row({{1, "  MYSymbol [sym][/,\\,(0-9 A-Z)]"}, {35, "\"/\"  (primary)"}})},
            {8, row({{1, "  TXDelay [n]*10 msec"}, {35, "213 milliseconds"}})},
            {9, row({{1, "  TXDP [n]*10 msec"}, {35, "100 milliseconds"}})},
            {10, row({{1, "  PERiod [n]*1 sec"}, {35, "1"}, {50, "(   00:01    mm:ss)"}})},
            {11,
             row({{1, "  \xC0- POSition [n]*\"PER\""}, {35, "60"}, {50, "(00:01:00 hh:mm:ss)"}})},
            {12, row({{1, "     \xC3- TELEmetry [n] [2|5]"},
                      {35, "2 (5 CH)"},
                      {50, "(00:02:00 hh:mm:ss)"}})},
            {13, row({{1, "     \xC3- Beacon [n]"}, {35, "0"}})},
            {14, row({{1, "     \xC0- AUTO [n]"}, {35, "4"}, {50, "(00:04:00 hh:mm:ss)"}})},
            {15, row({{1, "  QUIET [n]*5 sec"}, {35, "2"}, {50, "(   00:10    mm:ss)"}})},
            {16, row({})},
            {17, row({{1, "Allowed commands (\"H <cmd>\" for context help):"}})},
            {18, row({{1, "  AUTO, B, BLINK, BT, COM, DISP, GPS, H, INIT, MODE, MYC, MYS,"}})},
            {19, row({{1, "  PER, PERM, PTT, Q, QUIET, RESET, TELE, TXD, TXDP, VIA"}})},
            {20, row({})},
            {21, row({})},
        });
    // The prompt is two rows below the last command row, back in the normal attribute.
    EXPECT_EQ(m.row(), 21);
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.attr(), 0x1E);
    // the whole screen is blue; only the link failure is in the unsaved attribute
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            // "Comm Link FAILURE" has 17 characters, so from column 61 it ends at 77, the column
            // where the shorter "Comm Link OK" ends from 66.
            bool failure = r == 1 && c >= 61 && c <= 77;
            // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of
            // them.
            ASSERT_EQ(m.cell(c, r).attr, failure ? 0x17 : 0x1E) << r << "," << c;
        }
}

TEST(ConfigScreen, UnsavedValueAndTimeInTheUnsavedAttribute) {
    for (bool blink : {false, true}) {
        SCOPED_TRACE(blink);
        Fixture f = defaults();
        f.blink = blink;
        f.st.unsaved_items[13] = 1;  // PER
        const auto& m = f.draw();
        // 0x9E is the normal 0x1E with the blink bit 0x80 added; without blink the unsaved
        // attribute is 0x17.
        byte unsaved = blink ? 0x9E : 0x17;
        // The link failure follows the blink setting as well.
        EXPECT_EQ(m.cell(61, 1).attr, unsaved);
        EXPECT_EQ(m.cell(3, 10).attr, 0x1E);      // label
        EXPECT_EQ(m.cell(35, 10).attr, unsaved);  // value
        // The time has 19 characters, columns 50 to 68, and is marked together with the value it
        // is worked out from.
        for (int c = 50; c <= 68; ++c) EXPECT_EQ(m.cell(c, 10).attr, unsaved) << c;
        // POSition is counted in PERs, yet a changed PER does not mark its value.
        EXPECT_EQ(m.cell(35, 11).attr, 0x1E);  // POS is not marked
    }
}

TEST(ConfigScreen, FullZuvScreen) {
    Fixture f;
    load_default(f.st.device);
    DeviceConfig& c = f.st.device;
    c.set(img::kFlags, 0x00);  // ZUV module, PTT active high
    // A beacon count above 0 brings the text rows onto the screen. Here the intervals count in
    // PERs of 254 seconds: 30 gives 7620 seconds, or 02:07:00, and the 254 of TELEmetry and CWid
    // gives 64516 seconds, or 17:55:16.
    c.set_beacon(30);
    c.set_cw_id(254);
    c.set(img::kTele, 254);
    c.set(img::kPer, 254);
    c.set(img::kTxsync, 254);
    c.set(img::kSymbol, '#');
    c.set(img::kSymtable, 'A');
    set_entry(c, 0, "N0ABC", 9, 0);
    // Eight hops fit on a single row here, as the ZUV screen does not split the path into groups.
    set_path(f, 8);
    std::strcpy(c.beacon_text.data(), "hello, world");
    std::strcpy(c.cw_id_text.data(), "DE N0ABC");
    // Item 2 is the beacon text, whose attribute is checked at the end.
    f.st.unsaved_items[2] = 1;
    f.comport = 2;
    const auto& m = f.draw();
    expect_rows(
        m,
        {
            {1, row({{1, "  ZUV Configuration v1.07"},
                     {35, "COM2"},
                     {45, "\"ZUV\""},
                     {66, "Comm Link OK"}})},
            {3, row({{1, "  MYCall [xxxxxx][-n]"}, {35, "N0ABC-9"}})},
            {5, row({{4, "H1-1, H2-2, H3-3, H4-4, H5-5, H6-6, H7-7, H8-8"}})},
            {6, row({{1, "  PTT [0|1]"}, {35, "1 (active high)"}})},
            {7, row({{1, "  MYSymbol [sym][/,\\,(0-9 A-Z)]"},
                     {35, "\"#\"  (w/ alphanumeric overlay \"A\")"}})},
            {8, row({{1, "  TXDelay [n]*10 msec"}, {35, "1693 milliseconds"}})},
            {9, row({{1, "  PERiod [n]*1 sec"}, {35, "254"}, {50, "(   04:14    mm:ss)"}})},
            {10,
             row({{1, "  \xC3- POSition [n]*\"PER\""}, {35, "60"}, {50, "(04:14:00 hh:mm:ss)"}})},
            {11, row({{1, "  \xB3  STRing <NMEA string>"}, {35, "\"GPRMC\""}})},
            {12, row({{1, "  \xC3- TELEmetry [n]"}, {35, "254"}, {50, "(17:55:16 hh:mm:ss)"}})},
            {13, row({{1, "  \xC3- Beacon [n]"}, {35, "30"}, {50, "(02:07:00 hh:mm:ss)"}})},
            {14, row({{1, "  \xB3  BText <text>"}})},
            {15, row({{1, "  \xB3  \"hello, world\""}})},
            {16, row({{1, "  \xC0- CWid [n]"}, {35, "254"}, {50, "(17:55:16 hh:mm:ss)"}})},
            {17, row({{1, "     CWIdtext <text>"}, {35, "\"DE N0ABC\""}})},
            {19, row({{1, "Allowed commands (\"H <cmd>\" for context help):"}})},
            {20, row({{1, "  B, BLINK, BT, COM, CW, CWI, DISP, GPS, H, INIT, MODE, MYC, MYS,"}})},
            {21, row({{1, "  PER, PERM, POS, PTT, Q, RESET, STR, TELE, TXD, VIA"}})},
        });
    EXPECT_EQ(m.row(), 23);
    // The row prefix takes five columns, so column 6 holds the opening quote.
    EXPECT_EQ(m.cell(6, 15).attr, 0x17);  // the marked beacon text, quotes included
    EXPECT_EQ(m.cell(3, 15).attr, 0x1E);  // its row prefix
}

TEST(ConfigScreen, JexPathGroups) {
    // Hops 1 to 3 go on the first row and 4 to 7 on the second. The second row is drawn even when
    // it has no hops, so that a path, whatever its length, takes two rows.
    struct Case {
        int hops;
        std::string first, second;
    } cases[] = {
        {2, "(1-3) \xC4\x10 H1-1, H2-2", "(4-7) \xC4\x10 "},
        {3, "(1-3) \xC4\x10 H1-1, H2-2, H3-3", "(4-7) \xC4\x10 "},
        {5, "(1-3) \xC4\x10 H1-1, H2-2, H3-3", "(4-7) \xC4\x10 H4-4, H5-5"},
        {7, "(1-3) \xC4\x10 H1-1, H2-2, H3-3", "(4-7) \xC4\x10 H4-4, H5-5, H6-6, H7-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hops);
        Fixture f = defaults();
        set_path(f, c.hops);
        const auto& m = f.draw();
        EXPECT_EQ(m.row_text(5), row({{4, c.first}}));
        EXPECT_EQ(m.row_text(6), row({{4, c.second}}));
        // PTT has moved from row 6 to row 7, which shows that the path took one row more than "--
        // NONE --" does.
        EXPECT_EQ(m.row_text(7).substr(0, 11), "  PTT [0|1]");
    }
}

// Interval times on the row of an item, by device type.
TEST(ConfigScreen, IntervalTimes) {
    // A JEX counts TELE in POSition intervals, a ZUV in PERs. With 254 throughout, the JEX time is
    // 254 * 254 * 254 = 16387064 seconds, or 4551:57:44, with hours running on past 24. QUIET 254
    // is 1270 seconds, or 21:10. A factor of 0 leaves the time blank, so POS 0 also blanks TELE on
    // a JEX.
    struct Case {
        const char* name;
        bool jex;
        int16 per, pos, tele, quiet;
        int row;  // the TELE row, or QUIET row when quiet is set
        std::string time;
    } cases[] = {
        {"ZUV PER 254 TELE 254", false, 254, 60, 254, 2, 12, "(17:55:16 hh:mm:ss)"},
        {"JEX hours not folded", true, 254, 254, 254, 2, 12, "(4551:57:44 hh:mm:ss)"},
        {"JEX QUIET 254", true, 1, 60, 2, 254, 15, "(   21:10    mm:ss)"},
        {"JEX QUIET 0 has no time", true, 1, 60, 2, 0, 15, std::string(19, ' ')},
        {"JEX POS 0 leaves TELE without time", true, 1, 0, 5, 2, 12, std::string(19, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = defaults();
        // Only the type changes; the image keeps the same defaults for both devices.
        f.st.type = c.jex ? DeviceType::kJex : DeviceType::kZuv;
        DeviceConfig& h = f.st.device;
        h.set(img::kPer, c.per);
        h.set(img::kPosit, c.pos);
        h.set(img::kTele, c.tele);
        h.set(img::kQuiet, c.quiet);
        const auto& m = f.draw();
        // Index 49 is column 50, where times start. The length comes from the expected text, since
        // four-digit hours make it 21 characters instead of 19.
        EXPECT_EQ(m.row_text(c.row).substr(49, c.time.size()), c.time);
    }
}

TEST(ConfigScreen, ZuvPosZeroHasNoTimeAndNoStringRow) {
    Fixture f = defaults();
    f.st.type = DeviceType::kZuv;
    f.st.device.set(img::kPosit, 0);
    const auto& m = f.draw();
    EXPECT_EQ(m.row_text(10), row({{1, "  \xC3- POSition [n]*\"PER\""}, {35, "0"}}));
    // TELEmetry is on row 11, where the STRing row would be: with POSition 0 that row is left out.
    EXPECT_EQ(m.row_text(11).substr(0, 16), "  \xC3- TELEmetry [");
}

TEST(ConfigScreen, TxDelayMilliseconds) {
    // The results fit count * 20 / 3 with the fraction dropped: 32 gives 640 / 3 = 213, and 254
    // gives 5080 / 3 = 1693.
    for (auto [count, shown] :
         {std::pair<int16, const char*>{0, "0"}, {15, "100"}, {32, "213"}, {254, "1693"}}) {
        Fixture f = defaults();
        f.st.device.set(img::kTxsync, count);
        const auto& m = f.draw();
        EXPECT_EQ(m.row_text(8),
                  row({{1, "  TXDelay [n]*10 msec"}, {35, std::string(shown) + " milliseconds"}}));
    }
}

TEST(ConfigScreen, BeaconTextBreaksOnce) {
    struct Case {
        const char* name;
        std::string text;
        // At most 62 characters go on the first row. A space far enough along breaks the text
        // earlier and stays on the first row: with the space at index 45, that row gets 46
        // characters. A space at index 40 is too early, so the row is filled to 62.
        std::size_t first_len;  // characters on the first row
    } cases[] = {
        {"80 characters without a space", std::string(80, 'x'), 62},
        {"a space at position 45", std::string(45, 'a') + " " + std::string(34, 'b'), 46},
        {"a space at 40 does not break", std::string(40, 'a') + " " + std::string(39, 'b'), 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = defaults();  // JEX: prefix "     \xB3  ", text from column 9
        // With the default count of 0 the text rows would not be drawn at all.
        f.st.device.set_beacon(1);
        set_path(f, 2);  // the path takes its two group rows: the longest screen
        std::strcpy(f.st.device.beacon_text.data(), c.text.c_str());
        const auto& m = f.draw();
        std::string first = m.row_text(16), second = m.row_text(17);
        EXPECT_EQ(first.substr(0, 9), "     \xB3  \"");
        EXPECT_EQ(first.substr(9, c.first_len), c.text.substr(0, c.first_len));
        // No closing quote on the first row; it comes after the rest of the text on the second.
        EXPECT_EQ(first[9 + c.first_len], ' ');
        std::string rest = c.text.substr(c.first_len) + "\"";
        EXPECT_EQ(second.substr(0, 8 + rest.size()), "     \xB3  " + rest);
        // the longest JEX screen leaves the prompt on row 25
        EXPECT_EQ(m.row(), 25);
        // One more row would push the prompt past row 25 and scroll the title off the top.
        EXPECT_EQ(m.scroll_count(), 0);
    }
}

TEST(ConfigScreen, DeviceBytesShowAsGlyphs) {
    Fixture f = defaults();
    DeviceConfig& h = f.st.device;
    h.set_beacon(1);
    // Control bytes in the text must reach the screen as characters and not act on it: no
    // clearing, no cursor motion.
    std::strcpy(h.beacon_text.data(), "\x1b[2J\n\r\x07");
    set_entry(h, 0, "\x1b]0;", 0, 0);
    const auto& m = f.draw();
    EXPECT_EQ(m.cell(35, 3).ch, 0x1B);
    // The prefix takes eight columns and the quote column 9, so the text starts at 10 and its line
    // feed is at 14.
    EXPECT_EQ(m.cell(10, 15).ch, 0x1B);
    EXPECT_EQ(m.cell(14, 15).ch, '\n');
    EXPECT_EQ(m.cell(15, 15).ch, '\r');
    // AUTO comes directly after the text row, so the line feed in the text did not start another
    // row.
    EXPECT_EQ(m.row_text(16).substr(0, 14), "     \xC0- AUTO [");
}

}  // namespace
}  // namespace zuv
