// The key wait of every message that needs the operator.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/script_console.h"

namespace zuv {
namespace {

using testing_support::ScriptConsole;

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

}  // namespace
}  // namespace zuv
