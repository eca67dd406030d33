#pragma once
// --monitor: what the device sends outside command mode, line by line, each stamped with the
// UTC time its end came. NMEA sentences ($...*HH) have their checksum checked; a line that
// is not plain text is shown as hex, so that nothing the line carried is hidden.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace zuv {

class SerialDriver;

// "cannot write standard output: REASON", for errno reason (0: not known).
std::string cannot_write_output(int reason);

// Milliseconds since 1970-01-01 UTC as "2026-12-23T18:40:01.123Z".
std::string utc_stamp(long long utc_ms);

// One line without its end, as the monitor prints it (no stamp, no line feed):
//   "$GPRMC,...*4A"                          a sentence whose checksum is right
//   "$GPRMC,...*4B [bad checksum, expected 4A]"
//   "$GPRMC,... [no checksum]"
//   "NOCALL>APZUV:!3859.11N/..."             other printable text, as it is
//   "[hex] FF 00 41"                         anything else
std::string shown_line(std::span<const byte> line);

// Cuts the bytes of the line into lines, across reads. A line ends at LF, CR or CR LF; an
// empty line is skipped. A line that grows past kMaxLine without an end is shown as it
// stands, so that a stream of noise still shows.
class MonitorLines {
  public:
    static constexpr std::size_t kMaxLine = 256;

    // The stamped lines that bytes arriving at utc_ms finish, each ending in '\n'.
    std::string feed(std::span<const byte> bytes, long long utc_ms);
    // The line begun and not ended, stamped at utc_ms; empty when there is none.
    std::string flush(long long utc_ms);
    bool pending() const { return !line_.empty(); }

  private:
    std::vector<byte> line_;
    bool after_cr_ = false;
};

// Watches the open port until a stop signal, the end of standard input (when it is not a
// terminal), the loss of the device (status 1) or a line that out does not take: a reader
// of a pipe that is gone ends it quietly with 0, any other failure with 2 and its reason on
// err. With reset, the reset message goes first. Lines go to out, notes to err. Returns the
// exit status.
int run_monitor(SerialDriver& port, bool reset, std::FILE* out, std::FILE* err,
                const std::string& name);

}  // namespace zuv
