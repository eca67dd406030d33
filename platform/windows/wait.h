#pragma once
// One wait of platform/windows/ on handles and a deadline of the monotonic clock, exact to
// well under a millisecond where a high-resolution timer is had, else to the 1 ms tick
// raised for the wait. Internal to platform/windows/.
#include <windows.h>

namespace platform::win {

// Waits until one of the count handles (at most 3) is signalled, or the monotonic clock
// (monotonic_us) reaches deadline_us; -1 for no deadline. The index of the handle, -1 at
// the deadline, -2 when the wait failed.
int wait_any(const HANDLE* handles, int count, long long deadline_us);

}  // namespace platform::win
