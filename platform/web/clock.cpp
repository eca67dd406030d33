// Time in the browser: the performance clock, and waits on its timers. A wait suspends the
// WebAssembly (ASYNCIFY) until the timer fires, so the page runs nothing meanwhile; an exit
// request (bridge.js) ends the wait it comes into early, as a signal does on POSIX.
#include "platform/clock.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/web/drained.h"

namespace platform {
namespace {

// clang-format off
// The clock that the bridge's timers and the port's line times count on too.
EM_JS(double, js_now_ms, (), { return performance.now(); });
EM_ASYNC_JS(int, js_sleep_until, (double deadline_ms), {
    return (await zuvWeb.sleepUntil(deadline_ms)) ? 1 : 0;
});
// clang-format on

}  // namespace

long long monotonic_us() {
    return static_cast<long long>(js_now_ms() * 1000.0);
}

long monotonic_ms() {
    return static_cast<long>(monotonic_us() / 1000);
}

namespace {

long long g_line_free_us = 0;
long long g_drained_at_us = -1;  // when the last drain returned

}  // namespace

void web::note_drained(long long line_free_us) {
    g_line_free_us = line_free_us;
    g_drained_at_us = monotonic_us();
}

long long wait_start_us() {
    long long now = monotonic_us();
    // A drain's timer fires a millisecond or two late; a wait right after it counts from when
    // the line went free, not from the late wake.
    bool after_drain = g_drained_at_us >= 0 && now - g_drained_at_us < 2000;
    return after_drain ? std::min(now, g_line_free_us) : now;
}

bool sleep_until_us(long long deadline_us) {
    return js_sleep_until(static_cast<double>(deadline_us) / 1000.0) != 0;
}

void SteadyClock::delay_ms(int ms) {
    long long deadline = wait_start_us() + static_cast<long long>(ms) * 1000;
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
