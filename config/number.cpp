#include "config/number.h"

#include <algorithm>
#include <string_view>

#include "platform/ascii.h"

namespace zuv {

std::optional<int16> read_int(const char* s) {
    if (s == nullptr) return std::nullopt;
    // Past five digits the value is beyond 16 bits anyway, and saturates.
    auto d = platform::read_decimal(s, 40001);
    if (!d) return std::nullopt;
    return static_cast<int16>(std::clamp(d->value, -32768L, 32767L));
}

bool whole_number(const char* s) {
    if (s == nullptr) return false;
    std::string_view token(s);
    // The reader passes over leading white space; a whole number has none.
    auto d = platform::read_decimal(token, 40001);
    return d && d->end == token.size() && token.find_first_of(" \t\n\r\v\f") == token.npos;
}

}  // namespace zuv
