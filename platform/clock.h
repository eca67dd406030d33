#pragma once
// Time for the console: a monotonic millisecond clock, a sleep that cannot busy-wait, the
// local time of day, and the clock interface the link waits on.
#include <ctime>
#include <string>

namespace platform {

// What an exchange with the device needs of time: its waits and the clock they run on.
class Clock {
  public:
    virtual ~Clock() = default;
    // Waits ms milliseconds.
    virtual void delay_ms(int ms) = 0;
    // Milliseconds on the clock that delay_ms runs on, from an arbitrary start.
    virtual long now_ms() = 0;
};

// The clock of a run with no console: waits sleep on the monotonic clock to their end,
// through any signal.
class SteadyClock : public Clock {
  public:
    void delay_ms(int ms) override;
    long now_ms() override;
};

// Milliseconds on a monotonic clock, from an arbitrary start.
long monotonic_ms();
// Microseconds on the same clock, for pacing bytes on a line.
long long monotonic_us();
// Sleeps until the monotonic clock reaches deadline_us; returns early (false) only when a
// signal arrived, so the caller can look at it and sleep on.
bool sleep_until_us(long long deadline_us);
// Where a wait that starts now counts from: now, or, where the drain just before it woke late
// (a browser's timers), the moment the line went free, so that the wait still counts from the
// end of the frame on the line.
long long wait_start_us();
// The broken-down local time now.
std::tm local_time_now();
// The broken-down UTC time now.
std::tm utc_now();
// The broken-down local and UTC times of a moment, which each system converts its own way.
std::tm local_time_of(std::time_t moment);
std::tm utc_time_of(std::time_t moment);
// The local time of day with milliseconds, "HH:MM:SS.mmm".
std::string time_of_day_ms();

}  // namespace platform
