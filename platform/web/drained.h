#pragma once
// The end of the last frame on the line, as the serial port's drain saw it, for the clock:
// a wait right after a drain counts from that end, not from the drain's late wake.
namespace platform::web {

void note_drained(long long line_free_us);

}  // namespace platform::web
