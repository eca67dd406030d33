// The Windows clock: waits end on their time to a fraction of a millisecond, on the counter's
// clock, and the wake event ends a sleep early once.
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/windows/wake.h"

namespace {

// How late a set of waits ended. The median is the clock's own figure: at the default
// 15.6 ms tick most waits end several milliseconds late. The worst one also holds the
// scheduler's hiccups on a loaded machine, so its bound is looser, but under a tick.
struct Lateness {
    std::vector<long long> late_us;
    void add(long long us) { late_us.push_back(us); }
    long long earliest() const { return *std::min_element(late_us.begin(), late_us.end()); }
    long long worst() const { return *std::max_element(late_us.begin(), late_us.end()); }
    long long median() const {
        std::vector<long long> v = late_us;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

// A device wait of 201 ms must end within 1 % of its time, so the median lateness is held to
// a quarter of that: under wine the timer alone ends waits 0.5 to 1.5 ms late, and what the
// yield after it leaves was seen at 0.30 to 0.35 ms on a machine otherwise idle.
void expect_on_time(const Lateness& l) {
    EXPECT_GE(l.earliest(), 0);
    EXPECT_LE(l.median(), 500);
    EXPECT_LE(l.worst(), 10000);
}

TEST(WindowsClock, DelayEndsOnItsTime) {
    platform::SteadyClock clock;
    Lateness l;
    // Lengths that fall at different points of a tick, one after another.
    for (int ms : {201, 50, 100, 30, 120}) {
        long long start = platform::monotonic_us();
        clock.delay_ms(ms);
        l.add(platform::monotonic_us() - start - ms * 1000LL);
    }
    expect_on_time(l);
}

TEST(WindowsClock, SleepEndsOnItsDeadline) {
    Lateness l;
    // Deadlines off the millisecond grid too: 20.3 ms, 50.75 ms, ...
    for (long long wait_us : {20300LL, 50750LL, 1000LL, 301000LL, 7400LL, 3300LL, 12100LL}) {
        long long deadline = platform::monotonic_us() + wait_us;
        EXPECT_TRUE(platform::sleep_until_us(deadline));
        l.add(platform::monotonic_us() - deadline);
    }
    expect_on_time(l);
    // A deadline passed already returns at once.
    long long start = platform::monotonic_us();
    EXPECT_TRUE(platform::sleep_until_us(start - 1000));
    EXPECT_LT(platform::monotonic_us() - start, 10000);
}

TEST(WindowsClock, CounterRunsInMicroseconds) {
    long long us = platform::monotonic_us();
    long ms = platform::monotonic_ms();
    EXPECT_NEAR(static_cast<double>(ms), static_cast<double>(us / 1000), 2.0);
    // Against the system's own millisecond tick count over a wait.
    ULONGLONG tick0 = GetTickCount64();
    long long us0 = platform::monotonic_us();
    Sleep(300);
    double counter_ms = static_cast<double>(platform::monotonic_us() - us0) / 1000.0;
    double tick_ms = static_cast<double>(GetTickCount64() - tick0);
    EXPECT_NEAR(counter_ms, tick_ms, 20.0);
}

// What the control handler does on Ctrl-C: set the event, from another thread.
void wake_after_ms(int ms) {
    Sleep(static_cast<DWORD>(ms));
    SetEvent(platform::win::wake_event());
}

TEST(WindowsClock, WakeEventEndsASleepOnceAndADelaySleepsOn) {
    long long start = platform::monotonic_us();
    std::thread waker(wake_after_ms, 50);
    EXPECT_FALSE(platform::sleep_until_us(start + 2000000));
    long long took = platform::monotonic_us() - start;
    waker.join();
    EXPECT_GE(took, 45000);
    EXPECT_LT(took, 500000);
    // The sleep took the event: the next one runs to its end.
    long long deadline = platform::monotonic_us() + 30000;
    EXPECT_TRUE(platform::sleep_until_us(deadline));
    EXPECT_GE(platform::monotonic_us(), deadline);

    // A delay, as a wait of the link, goes on to its end through a wake. A thread starting
    // and ending beside the wait costs wine a millisecond or more now and then: the bound
    // here is looser than that of a wait alone.
    platform::SteadyClock clock;
    start = platform::monotonic_us();
    waker = std::thread(wake_after_ms, 50);
    clock.delay_ms(201);
    long long late = platform::monotonic_us() - start - 201000;
    waker.join();
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 10000);
}

TEST(WindowsClock, WallClockAgreesWithTheSystem) {
    std::tm utc = platform::utc_now();
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_EQ(utc.tm_year + 1900, st.wYear);
    EXPECT_EQ(utc.tm_mon + 1, st.wMonth);
    EXPECT_EQ(utc.tm_mday, st.wDay);
    std::string tod = platform::time_of_day_ms();
    ASSERT_EQ(tod.size(), 12u) << tod;
    std::tm local = platform::local_time_now();
    EXPECT_EQ(std::stoi(tod.substr(0, 2)), local.tm_hour) << tod;
    EXPECT_EQ(tod[2], ':');
    EXPECT_EQ(tod[8], '.');
}

TEST(WindowsClock, MomentsInUtcAndLocalTime) {
    std::tm t = platform::utc_time_of(1798250584);  // 2026-12-26 02:03:04 UTC
    EXPECT_EQ(t.tm_year + 1900, 2026);
    EXPECT_EQ(t.tm_mon + 1, 12);
    EXPECT_EQ(t.tm_mday, 26);
    EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 2 * 3600 + 3 * 60 + 4);
    // Local time differs from UTC by whole quarter hours.
    std::tm local = platform::local_time_of(1798250584);
    EXPECT_EQ(local.tm_sec, 4);
    EXPECT_EQ((local.tm_min - 3 + 60) % 15, 0);
}

}  // namespace
