// The help pages: headers, device lines, layout, and that every page fits the screen.
#include "screen/help.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "tests/support/script_console.h"

namespace zuv {
namespace {

// Zero is the ZUV and any other number the JEX, which lets the tables below hold plain numbers.
DeviceType type_of(int16 type) {
    return type ? DeviceType::kJex : DeviceType::kZuv;
}

struct Expected {
    int16 command;
    int16 type;  // only TELE differs by type
    const char* header;
    const char* device;
};

const char* const kBoth = "    ZUV Module and JEX ENCODER.";
const char* const kZuv = "    ZUV Module.";
const char* const kJex = "    JEX ENCODER.";
const char* const kSoft = "    Configuration software.";

// Number 4 is absent because it has no page, and 19 appears once per type. The space after each
// \xF3 also ends the hex escape, which would otherwise take in any hex digits that followed.
const Expected kPages[] = {
    {1, 0, "Beacon [n]              0 \xF3 n \xF3 254", kBoth},
    {2, 0, "BText <text>", kBoth},
    {3, 0, "TXDP [n]             0 \xF3 n \xF3 254", kJex},
    {5, 0, "CWid [n]                0 \xF3 n \xF3 254", kZuv},
    {6, 0, "CWIdtext <text>", kZuv},
    {7, 0, "DISPlay", kSoft},
    {8, 0, "GPS", kSoft},
    {9, 0, "Help [command]", kSoft},
    {10, 0, "INIT", kSoft},
    {11, 0, "MYCall [xxxxxx][-n]     0 \xF3 n \xF3 15", kBoth},
    {12, 0, "MYSymbol [sym][/,\\,(0-9 A-Z)]", kBoth},
    {13, 0, "PERiod [n]              1 \xF3 n \xF3 254", kBoth},
    {14, 0, "PERManent", kSoft},
    {15, 0, "POSition [n]            0 \xF3 n \xF3 254", kBoth},
    {16, 0, "PTT [0|1]", kBoth},
    {17, 0, "Quit", kSoft},
    {18, 0, "RESET", kBoth},
    {19, 0, "TELEmetry [n]           0 \xF3 n \xF3 254", kZuv},
    {19, 1, "TELEmetry [n] [2|5]     0 \xF3 n \xF3 254", kJex},
    {20, 0, "TXDelay [n]             0 \xF3 n \xF3 254", kBoth},
    {21, 0, "VIA [xxxxxx][-n] [,xxxxxx][-n] ...     0 \xF3 n \xF3 15", kBoth},
    {22, 0, "AUTO [n]                0 \xF3 n \xF3 254", kJex},
    {23, 0, "MODE [ ZUV | JEX ]", kSoft},
    {24, 0, "QUIET [n]               0 \xF3 n \xF3 254", kJex},
    {25, 0, "BLINK", kSoft},
    {26, 0, "COM <n>                 n=1,2", kSoft},
    {27, 0, "STRing <NMEA string>", kZuv},
};

// Removes one line end at most, so a second one stays in the line and is caught by the search for
// '\n' in the layout test.
std::string strip_nl(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Rows a page takes: each line one row, and one more for a line ending in "\n".
int rows_of(const std::vector<std::string>& page) {
    int rows = 0;
    // The empty test comes first because back() on an empty string is undefined. An empty line
    // takes one row and "abc\n" takes two.
    for (const auto& l : page) rows += l.empty() || l.back() != '\n' ? 1 : 2;
    return rows;
}

TEST(HelpPages, HeadersDevicesAndLayout) {
    for (const auto& e : kPages) {
        SCOPED_TRACE(e.header);
        const auto& page = help_page(e.command, type_of(e.type));
        // ASSERT, not EXPECT, since the next lines index the page. Three lines are the header, the
        // device line and at least one line of text.
        ASSERT_GE(page.size(), 3u);
        EXPECT_EQ(strip_nl(page[0]), e.header);
        EXPECT_EQ(strip_nl(page[1]), e.device);
        for (std::size_t i = 2; i < page.size(); ++i) {
            std::string line = strip_nl(page[i]);
            SCOPED_TRACE(line);
            EXPECT_LE(line.size(), 75u);
            std::size_t indent = line.find_first_not_of(' ');
            // An empty line has no first non-blank character and fails here, so a blank row inside
            // a page has to come from a line ending in "\n". Only VIA and MYSymbol may indent
            // deeper than 4.
            EXPECT_TRUE(indent == 4 || (indent == 7 && e.command == 21) || (indent == 11 && e.command == 12));
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
        // rows 5 onward, then an empty row and the prompt: VIA reaches row 25, others less
        int prompt_row = 5 + rows_of(page) + 2;
        // VIA takes 18 rows, and 5 + 18 + 2 = 25 puts the prompt on the bottom row. One more row
        // would not fit, so other pages must stay at 17 or fewer.
        if (e.command == 21) {
            EXPECT_EQ(prompt_row, 25);
        } else {
            EXPECT_LT(prompt_row, 25);
        }
    }
}

TEST(HelpPages, EveryNumberButKestranHasAPage) {
    for (int16 n = 1; n <= kCommandCount; ++n) EXPECT_EQ(help_page(n, type_of(0)).empty(), n == 4) << n;
    // Numbers just outside the range, on both sides, give an empty page.
    EXPECT_TRUE(help_page(0, type_of(0)).empty());
    EXPECT_TRUE(help_page(kCommandCount + 1, type_of(0)).empty());
}

std::string body_of(int16 command, int16 type) {
    std::string all;
    // Lines keep their indent when joined, so a fact is found only if it stands whole within one
    // line. The header and device line are searched too.
    for (const auto& l : help_page(command, type_of(type))) all += l + " ";
    return all;
}

TEST(HelpPages, CarryTheirFacts) {
    struct Fact {
        int16 command, type;
        const char* text;
    } facts[] = {
        {1, 0, "Default:  n=0 (off)"},
        {3, 0, "Default:  n=10 (100 msec)"},
        {11, 0, "Default:  NOCALL-0"},
        {12, 0, "\"//\""},
        {13, 0, "Default:  n=1 (1 second)"},
        {15, 0, "Default:  n=60"},
        {16, 0, "Default:  1"},
        {19, 0, "Default:  n=60"},
        {19, 1, "Default:  n=10"},
        {19, 1, "Default:  5 channels"},
        {20, 0, "Default:  n=21 (213 msec)"},
        {21, 0, "Default:  NONE"},
        {21, 0, "0.12 volts"},
        {22, 0, "Default:  n=4"},
        {23, 0, "Default:  ZUV"},
        {24, 0, "Default:  n=2 (10 seconds)"},
        {27, 0, "str ?PRMC"},
        {2, 0, "80 characters"},
        {6, 0, "12 characters"},
        {21, 0, "up to 8 hops"},
        {21, 0, "up to 7 hops"},
    };
    for (const auto& f : facts) {
        SCOPED_TRACE(f.text);
        EXPECT_NE(body_of(f.command, f.type).find(f.text), std::string::npos);
    }
}

TEST(HelpText, ScreenLayout) {
    testing_support::ScriptConsole con;
    con.key('k');
    platform::ScreenModel m;
    // The screen is copied at the moment the page waits for its key, so the checks see what the
    // operator would see, whatever happens after the key.
    con.before_key = [&] { m = con.screen(); };
    // VIA is the longest page, so if it leaves the screen unscrolled the shorter ones do too.
    help_text(con, 21, type_of(0));
    EXPECT_EQ(m.row_text(1).substr(35, 12), "Context Help");
    EXPECT_EQ(m.row_text(5).substr(0, 3), "VIA");
    EXPECT_EQ(m.row_text(25).substr(0, 30), "Press any key to continue ... ");
    EXPECT_EQ(m.scroll_count(), 0);
    // The single scripted key is used up, so the page did wait for it.
    EXPECT_EQ(con.keys_left(), 0u);

    testing_support::ScriptConsole empty;
    empty.key('k');
    help_text(empty, 4, type_of(0));  // KESTRAN: the title and the prompt only
    EXPECT_EQ(empty.screen().row_text(1).substr(35, 12), "Context Help");
    EXPECT_EQ(empty.screen().row_text(5).find_first_not_of(' '), std::string::npos);
    // With no lines on the page the prompt moves up to row 5 + 0 + 2 = 7.
    EXPECT_EQ(empty.screen().row_text(7).substr(0, 30), "Press any key to continue ... ");
}

}  // namespace
}  // namespace zuv
