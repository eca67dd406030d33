#pragma once
// One command line as the commands see it: the line as typed, the same line cut into tokens
// in place, the tokens and the number of the command being run.
#include <array>

#include "config/config.h"

namespace zuv {

constexpr std::size_t kLineMax = 128;
constexpr int kMaxTokens = 20;

struct Tokens {
    std::array<char*, kMaxTokens> p{};
    int16 count = 0;
};

struct CommandLine {
    std::array<char, kLineMax + 1> cut{};
    std::array<char, kLineMax + 1> typed{};
    Tokens tokens;
    int16 command = 0;

    bool has_arg() const { return tokens.count >= 2; }
    char* arg(int k) const { return tokens.p[static_cast<std::size_t>(k)]; }
};

// Upper-cases a to z in place and nothing else.
void upcase(char* s);

}  // namespace zuv
