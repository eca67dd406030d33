#pragma once
// One command line as the commands see it: the line as typed (msg1), the same line cut into
// tokens in place (msg), the tokens and the command number being run.
#include <array>

#include "config/config.h"

namespace zuv {

constexpr std::size_t kLineMax = 128;
constexpr int kMaxTokens = 20;

struct tokens_t {
    std::array<char*, kMaxTokens> p{};
    int16 num_tok = 0;
};

struct CommandLine {
    std::array<char, kLineMax + 1> msg{};
    std::array<char, kLineMax + 1> msg1{};
    tokens_t tokens;
    int16 fn = 0;

    bool has_arg() const { return tokens.num_tok >= 2; }
    char* arg(int k) const { return tokens.p[static_cast<std::size_t>(k)]; }
};

// Upper-cases a to z in place and nothing else.
void upcase(char* s);

}  // namespace zuv
