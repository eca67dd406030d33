#include "config/number.h"

namespace zuv {

std::optional<int16> read_int(const char* s) {
    if (s == nullptr) return std::nullopt;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return std::nullopt;
    long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (value <= 40000) value = value * 10 + (*s - '0');  // beyond this it saturates anyway
    }
    if (negative) value = -value;
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    return static_cast<int16>(value);
}

}  // namespace zuv
