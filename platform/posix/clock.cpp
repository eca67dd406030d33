/*
 * Reads the monotonic clock, sleeps until a moment on that same clock, and splits calendar times
 * into fields. Changes to the system's date do not disturb the waits.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

namespace platform {

long long monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long monotonic_ms() {
    return static_cast<long>(monotonic_us() / 1000);
}

long long wait_start_us() {
    return monotonic_us();
}

bool sleep_until_us(long long deadline_us) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline_us / 1000000);
    // 2500000 us becomes 2 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(deadline_us % 1000000) * 1000;
    while (true) {
        int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        if (rc == 0) return true;
        // A signal handler ran; the caller decides whether to sleep on.
        if (rc == EINTR) return false;
        return true;  // EINVAL and the like: a deadline in the past
    }
}

void SteadyClock::delay_ms(int ms) {
    long long deadline = monotonic_us() + static_cast<long long>(ms) * 1000;
    // Sleeps again after a signal; the deadline is absolute, so interruptions do not lengthen the
    // delay.
    while (!sleep_until_us(deadline)) {
    }
}

long SteadyClock::now_ms() {
    return monotonic_ms();
}

std::tm local_time_of(std::time_t moment) {
    std::tm out{};
    localtime_r(&moment, &out);
    return out;
}

std::tm utc_time_of(std::time_t moment) {
    std::tm out{};
    gmtime_r(&moment, &out);
    return out;
}

}  // namespace platform
