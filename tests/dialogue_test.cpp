// The operator's side of the link and the edits: the one key wait, and port selection's
// messages and discards between the steps on the wire.
#include "console/dialogue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/session_fixture.h"

namespace zuv {
namespace {

using testing_support::make_device;
using testing_support::ScriptConsole;
using testing_support::SessionFixture;

TEST(PressAnyKey, ShowsItsTextDropsWaitingKeysAndTakesOne) {
    struct Case {
        const char* given;  // nullptr: the default
        const char* shown;
    } cases[] = {
        {nullptr, "Press any key to continue ... "},
        {"Unable ...  ", "Unable ...  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ScriptConsole con;
        con.key_ahead('a');
        con.key_ahead('b');
        con.key('k');
        con.key('l');
        std::vector<std::string> rows;  // the cursor's row at each key read
        con.before_key = [&] { rows.push_back(con.screen().row_text(con.screen().row())); };
        if (c.given)
            con.press_any_key(c.given);
        else
            con.press_any_key();
        EXPECT_EQ(con.keys_read, 3);
        EXPECT_EQ(con.keys_left(), 1u);
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& row : rows) EXPECT_EQ(row.substr(0, std::strlen(c.shown)), c.shown);
        EXPECT_EQ(con.screen().col(), static_cast<int>(std::strlen(c.shown)) + 1);
    }
}

bool shows(const platform::Console& con, const std::string& text) {
    for (int r = 1; r <= platform::ScreenModel::kRows; ++r)
        if (con.screen().row_text(r).find(text) != std::string::npos) return true;
    return false;
}

// Waiting keys go once the port is open and before the attention message; the port is named
// after the attention message and before the first wait.
TEST(PortSelection, DiscardsAndTellsBetweenTheStepsOnTheWire) {
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    struct Seen {
        int opens;
        std::size_t frames;
        bool told;
    };
    auto seen = [&] {
        return Seen{f.com1.opens, f.com1.frames.size(),
                    shows(f.con, "Reading hardware configuration from COM1 ...  ")};
    };
    std::vector<Seen> at_key, at_delay;
    f.con.before_key = [&] { at_key.push_back(seen()); };
    f.con.before_delay = [&] { at_delay.push_back(seen()); };
    f.con.key_ahead('a');
    EXPECT_EQ(COM_change(f.s, 1), 0);
    ASSERT_EQ(at_key.size(), 1u);
    EXPECT_EQ(at_key[0].opens, 1);
    EXPECT_EQ(at_key[0].frames, 0u);
    EXPECT_FALSE(at_key[0].told);
    ASSERT_FALSE(at_delay.empty());
    EXPECT_EQ(at_delay[0].frames, 1u);  // the attention message
    EXPECT_TRUE(at_delay[0].told);
}

}  // namespace
}  // namespace zuv
