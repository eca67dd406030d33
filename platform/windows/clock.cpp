#include "platform/clock.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>  // needs windows.h before it
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/windows/wait.h"
#include "platform/windows/wake.h"

namespace platform {
namespace win {

HANDLE wake_event() {
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

}  // namespace win

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// A timer of this thread that fires on time to well under a millisecond where the system
// has them (Windows 10 1803 on); elsewhere a plain one, whose waits need the system tick
// raised to 1 ms while they run. The default tick of 15.6 ms would stretch every wait.
struct WaitTimer {
    HANDLE handle = nullptr;
    bool fine = false;

    WaitTimer() {
        handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        fine = handle != nullptr;
        if (!fine) handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~WaitTimer() {
        if (handle) CloseHandle(handle);
    }
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;
};

WaitTimer& wait_timer() {
    thread_local WaitTimer timer;
    return timer;
}

long long counter_frequency() {
    static const long long frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<long long>(f.QuadPart);
    }();
    return frequency;
}

}  // namespace

long long monotonic_us() {
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    long long f = counter_frequency();
    long long ticks = static_cast<long long>(c.QuadPart);
    return ticks / f * 1000000 + ticks % f * 1000000 / f;
}

long monotonic_ms() {
    return static_cast<long>(monotonic_us() / 1000);
}

namespace win {

int wait_any(const HANDLE* handles, int count, long long deadline_us) {
    WaitTimer& timer = wait_timer();
    HANDLE all[4];
    for (int i = 0; i < count; ++i) all[i] = handles[i];
    // A timer may fire a little before the counter reaches the deadline: wait on the rest.
    while (true) {
        long long left = deadline_us < 0 ? 0 : deadline_us - monotonic_us();
        if (deadline_us >= 0 && left <= 0) return -1;
        int n = count;
        DWORD limit = INFINITE;
        if (deadline_us >= 0) {
            LARGE_INTEGER due{};
            due.QuadPart = -left * 10;  // relative, in 100 ns units
            if (timer.handle && SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE))
                all[n++] = timer.handle;
            else
                limit = static_cast<DWORD>((left + 999) / 1000);
        }
        bool tick = deadline_us >= 0 && !timer.fine;
        if (tick) timeBeginPeriod(1);
        DWORD rc = WaitForMultipleObjects(static_cast<DWORD>(n), all, FALSE, limit);
        if (tick) timeEndPeriod(1);
        if (n > count) CancelWaitableTimer(timer.handle);
        if (rc == WAIT_TIMEOUT || rc == WAIT_OBJECT_0 + static_cast<DWORD>(count)) continue;
        if (rc >= WAIT_OBJECT_0 + static_cast<DWORD>(count)) return -2;
        return static_cast<int>(rc - WAIT_OBJECT_0);
    }
}

}  // namespace win

namespace {

// Wine's timers end a wait 0.5 to 1.5 ms late, which a device wait of 201 ms cannot afford:
// the timer wakes this much before the deadline, and the rest is yielded away.
constexpr long long kSpinUs = 1000;

void yield_until_us(long long deadline_us) {
    while (monotonic_us() < deadline_us) SwitchToThread();
}

}  // namespace

long long wait_start_us() {
    return monotonic_us();
}

bool sleep_until_us(long long deadline_us) {
    HANDLE wake = win::wake_event();
    long long wake_us = std::max(deadline_us - kSpinUs, 0LL);  // -1 would be no deadline
    int which = win::wait_any(&wake, 1, wake_us);
    if (which == 0) {
        // The control handler has recorded what came; this wait has seen it.
        ResetEvent(wake);
        return false;
    }
    // No wait to be had: sleep on in ticks rather than spin.
    while (which == -2 && monotonic_us() < wake_us) Sleep(1);
    yield_until_us(deadline_us);
    return true;
}

void SteadyClock::delay_ms(int ms) {
    long long deadline = monotonic_us() + static_cast<long long>(ms) * 1000;
    while (!sleep_until_us(deadline)) {
    }
}

long SteadyClock::now_ms() {
    return monotonic_ms();
}

std::tm local_time_of(std::time_t moment) {
    std::tm out{};
    localtime_s(&out, &moment);
    return out;
}

std::tm utc_time_of(std::time_t moment) {
    std::tm out{};
    gmtime_s(&out, &moment);
    return out;
}

}  // namespace platform
