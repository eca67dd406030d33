#include <gtest/gtest.h>

#include "config/edit.h"
#include "config/settings.h"
#include "console/commands.h"

namespace zuv {
namespace {

TEST(FunctionNumber, ExactMatchOnly) {
    struct Case {
        const char* word;
        int16 number;
    } cases[] = {
        {"B", 1},
        {"BT", 2},
        {"BLINK", 25},
        {"H", 9},
        {"HELP", 9},
        {"PER", 13},
        {"PERM", 14},
        {"KESTRAN", 4},
        {"STR", 27},
        {"COM", 26},
        {"TXDP", 3},
        {"AUTO", 22},
        // the other keywords, so that every number is pinned
        {"CW", 5},
        {"CWI", 6},
        {"DISP", 7},
        {"GPS", 8},
        {"INIT", 10},
        {"MYC", 11},
        {"MYS", 12},
        {"POS", 15},
        {"PTT", 16},
        {"Q", 17},
        {"RESET", 18},
        {"TELE", 19},
        {"TXD", 20},
        {"VIA", 21},
        {"MODE", 23},
        {"QUIET", 24},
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

// Every keyword and alias of the table finds its own row, and every number has a row.
TEST(FunctionNumber, EveryNumberHasAKeyword) {
    bool seen[kCommandCount + 1] = {};
    auto check = [&](const char* word, Command number) {
        if (!word) return;
        SCOPED_TRACE(word);
        int16 n = command_number(word);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, kCommandCount);
        EXPECT_EQ(n, number);
        seen[n] = true;
    };
    for (const Setting& r : settings()) check(r.keyword, r.number);
    for (const Action& r : actions())
        for (const char* word : {r.keyword, r.alias}) check(word, r.number);
    for (int n = 1; n <= kCommandCount; ++n) EXPECT_TRUE(seen[n]) << n;
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

// The tables and the bindings agree: exactly the settings run as edits with no session.
TEST(CommandTable, ExactlyTheSettingsRunAsEdits) {
    for (int n = 1; n <= kCommandCount; ++n) {
        ConfigState st;
        load_default(st.device);
        CommandLine line;
        line.command = static_cast<int16>(n);
        EditOutcome outcome;
        EXPECT_EQ(run_edit(st, line, outcome), find_setting(n) != nullptr) << keyword_of(n);
    }
}

}  // namespace
}  // namespace zuv
