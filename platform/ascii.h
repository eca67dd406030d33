#pragma once
// Text as the device and its command lines know it, the same on every system and in every
// locale: upper case is a to z made A to Z and nothing else, and a number is read in the
// manner of atol.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

struct Decimal {
    long value = 0;
    std::size_t end = 0;  // just past the last digit
};

// Leading white space, an optional sign, then digits up to the first character that is not
// one; nullopt when no digit follows. Once the magnitude has reached limit, further digits
// are passed over uncounted, so no reading overflows.
std::optional<Decimal> read_decimal(std::string_view s, long limit);

}  // namespace platform
