/*
 * Parses a decimal number at the front of a text with its own ASCII tests, whatever the locale.
 */
#include "platform/ascii.h"

namespace platform {
namespace {

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Decimal> read_decimal(std::string_view s, long limit) {
    std::size_t i = 0;
    while (i < s.size() && space(s[i])) ++i;
    bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size() || !digit(s[i])) return std::nullopt;
    long value = 0;
    // With limit 100, "12345" gives 123 and end 5: the value may pass limit by one digit.
    for (; i < s.size() && digit(s[i]); ++i)
        if (value < limit) value = value * 10 + (s[i] - '0');
    return Decimal{negative ? -value : value, i};
}

}  // namespace platform
