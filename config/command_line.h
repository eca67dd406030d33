#pragma once
// One command line as the commands see it: the line as typed, the same line cut into tokens
// in place, the tokens and the number of the command being run.
#include <array>
#include <string_view>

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

// Cuts the line into tokens, in place, in the manner of strtok with the separators newline,
// tab, space and comma: runs of separators count as one and there are no empty tokens. At
// most kMaxTokens tokens are kept.
void tokenize(CommandLine& line);

// A line as the loop takes it: at most kLineMax bytes kept as typed and cut into tokens,
// the keyword upper-cased and looked up.
void read_command_line(CommandLine& line, std::string_view text);

}  // namespace zuv
