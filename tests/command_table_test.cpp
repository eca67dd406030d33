#include "console/command_table.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(function_number(c.word), c.number);
    }
}

TEST(FunctionNumber, EveryNumberHasAKeyword) {
    bool seen[kCommandCount + 1] = {};
    for (int i = 0; p1[i][0] != '*'; ++i) {
        int16 n = function_number(p1[i]);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, kCommandCount);
        seen[n] = true;
    }
    for (int n = 1; n <= kCommandCount; ++n) EXPECT_TRUE(seen[n]) << n;
}

}  // namespace
}  // namespace zuv
