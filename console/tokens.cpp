/*
 * Cuts line.msg in place, leaving tokens that point into that same buffer.
 */
#include "console/tokens.h"

#include <cstring>

namespace zuv {
namespace {

bool separator(char c) {
    return c == '\n' || c == '\t' || c == ' ' || c == ',';
}

}  // namespace

void tokenize(CommandLine& line) {
    line.tokens = tokens_t{};
    char* s = line.msg.data();
    int n = 0;
    while (n < kMaxTokens) {
        while (*s && separator(*s)) ++s;
        if (!*s) break;
        line.tokens.p[static_cast<std::size_t>(n++)] = s;
        while (*s && !separator(*s)) ++s;
        // Left standing on the new terminator, the next pass would take it for the end and drop
        // the remaining tokens.
        if (*s) *s++ = '\0';
    }
    line.tokens.num_tok = static_cast<int16>(n);
}

}  // namespace zuv
