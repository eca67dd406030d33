/*
 * Checks how tokenize splits a line into words at commas, blanks and tabs, through a helper that
 * copies the text in and returns the tokens as strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/command_line.h"

namespace zuv {
namespace {

std::vector<std::string> cut(const std::string& text) {
    CommandLine line;
    std::strncpy(line.cut.data(), text.c_str(), kLineMax);
    tokenize(line);
    std::vector<std::string> out;
    for (int k = 0; k < line.tokens.count; ++k)
        out.emplace_back(line.tokens.p[static_cast<std::size_t>(k)]);
    // A list that is not full must end in a null pointer; once count reaches kMaxTokens the check
    // is skipped.
    if (line.tokens.count < kMaxTokens) {
        EXPECT_EQ(line.tokens.p[static_cast<std::size_t>(line.tokens.count)], nullptr);
    }
    return out;
}

TEST(Tokenize, SeparatorsInAnyMix) {
    const std::vector<std::string> b30 = {"B", "30"};
    for (const char* text : {"B,30", "B 30", "B\t30", " B , 30 ", ",,B,,30,,", "\tB ,\t, 30\t"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cut(text), b30);
    }
}

TEST(Tokenize, NoTokens) {
    EXPECT_TRUE(cut(",,,").empty());
    EXPECT_TRUE(cut("").empty());
}

TEST(Tokenize, KeepsTheFirstTwenty) {
    std::string text;
    // Makes w0 to w24, so the five words from w20 on must be dropped and w19 must stay last.
    for (int i = 0; i < 25; ++i) text += "w" + std::to_string(i) + " ";
    auto words = cut(text);
    ASSERT_EQ(words.size(), 20u);
    EXPECT_EQ(words.front(), "w0");
    EXPECT_EQ(words.back(), "w19");
}

TEST(Tokenize, KeepsCase) {
    EXPECT_EQ(cut("help b"), (std::vector<std::string>{"help", "b"}));
}

}  // namespace
}  // namespace zuv
