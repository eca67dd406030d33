/*
 * Reads the system clock and leaves the conversion to broken-down time to local_time_of and
 * utc_time_of.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>

namespace platform {

std::tm local_time_now() {
    return local_time_of(std::time(nullptr));
}

std::tm utc_now() {
    return utc_time_of(std::time(nullptr));
}

std::string time_of_day_ms() {
    using namespace std::chrono;
    // One reading gives both seconds and milliseconds, so they cannot disagree when a second
    // turns.
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::tm t = local_time_of(static_cast<std::time_t>(ms / 1000));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03lld", t.tm_hour, t.tm_min, t.tm_sec,
                  ms % 1000);
    return buf;
}

}  // namespace platform
