/*
 * Copies a typed line into a fixed buffer, cuts that copy into tokens and looks up the upper-cased
 * first one as the command; the tokens point into the buffer, so a copied CommandLine would still
 * point into its source.
 */
#include "config/command_line.h"

#include <algorithm>
#include <cstring>

#include "config/settings.h"
#include "platform/ascii.h"

namespace zuv {

void upcase(char* s) {
    for (; s && *s; ++s) *s = platform::upper(*s);
}

namespace {

bool separator(char c) {
    return c == '\n' || c == '\t' || c == ' ' || c == ',';
}

}  // namespace

void tokenize(CommandLine& line) {
    line.tokens = Tokens{};
    char* s = line.cut.data();
    int n = 0;
    while (n < kMaxTokens) {
        while (*s && separator(*s)) ++s;
        if (!*s) break;
        line.tokens.p[static_cast<std::size_t>(n++)] = s;
        while (*s && !separator(*s)) ++s;
        if (*s) *s++ = '\0';
    }
    line.tokens.count = static_cast<int16>(n);
}

void read_command_line(CommandLine& line, std::string_view text) {
    line = CommandLine{};
    // At most 128 of the buffer's 129 zeroed bytes are filled, which leaves the NUL that tokenize
    // stops at.
    std::size_t n = std::min(text.size(), kLineMax);
    std::memcpy(line.cut.data(), text.data(), n);
    // Kept before tokenize writes NULs over the separators.
    line.typed = line.cut;
    tokenize(line);
    if (line.tokens.count > 0) {
        upcase(line.tokens.p[0]);
        line.command = command_number(line.tokens.p[0]);
    }
}

}  // namespace zuv
