#include "config/number.h"

#include <algorithm>

#include "platform/ascii.h"

namespace zuv {

std::optional<int16> read_int(const char* s) {
    if (s == nullptr) return std::nullopt;
    // Past five digits the value is beyond 16 bits anyway, and saturates.
    auto d = platform::read_decimal(s, 40001);
    if (!d) return std::nullopt;
    return static_cast<int16>(std::clamp(d->value, -32768L, 32767L));
}

}  // namespace zuv
