#pragma once
// A serial device as the link driver uses it: a path opened through POSIX termios, or a COM
// port by name on Windows.
//
// open() takes the device for this program alone (O_NOCTTY and an exclusive flock, or no
// sharing on Windows), saves its settings and puts it in raw mode at the given line settings
// with no flow control; a device that does not take the settings is not opened. close() drains what
// was written, puts the saved record back and releases the device. A device that fails while open
// (a USB adapter pulled: EIO, hang-up, an output queue full for 2 s) is marked dead: reads then
// give nothing and writes send nothing, so no caller can spin on it.
//
// Writes return at once; drain() returns when the bytes have left the line, waiting for the
// device driver and, where the device itself does not pace the line (a pseudo-terminal),
// for the time the bytes need at the line's baud rate.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os_record.h"

namespace platform {

struct LineSettings {
    int baud = 4800;
    char parity = 'N';  // 'N', 'O' or 'E'
    int stop_bits = 1;
    int data_bits = 8;
    // Bit times per character on the line: start, data, parity, stop.
    int bits_per_char() const { return 1 + data_bits + (parity == 'N' ? 0 : 1) + stop_bits; }
};

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // false, with a short reason in *why, when it fails: "cannot open PATH: REASON", or
    // "cannot set PATH to 4800 baud 8N1: REASON" when the device does not take the line
    // settings as asked.
    bool open(const std::string& path, const LineSettings& line, std::string* why);
    void close();
    bool is_open() const { return fd_ != -1; }
    bool dead() const { return dead_; }

    // Reads what has arrived, without waiting. Returns the number of bytes (0 if none).
    std::size_t read_some(std::uint8_t* buf, std::size_t len);
    void write_byte(std::uint8_t b);
    void drain();
    // Discards what the device has received and not yet handed over.
    void flush_input();
    // Waits up to timeout_ms (-1: no limit) until the device has bytes or, when other_fd is
    // not -1, other_fd is readable or at its end. The stop signals (process.h) are let in
    // only during the wait, so one that comes before it still ends it. Returns the bits of
    // what is ready; 0 on a stop signal or time-out. A dead device counts as ready, so that
    // its caller finds out from read_some and does not wait on it for ever.
    static constexpr int kPortReady = 1, kOtherReady = 2;
    int wait_readable(int other_fd, int timeout_ms);

  private:
    void mark_dead();
    int fd() const { return static_cast<int>(fd_); }
    // Waits for room in the output queue until deadline_ms; false when none came.
    bool wait_writable(long deadline_ms);

    std::intptr_t fd_ = -1;  // the descriptor; on Windows the handle
    bool dead_ = false;
    bool saved_ok_ = false;
    OsRecord saved_;  // the termios record found at open
    LineSettings line_{};
    long long line_free_us_ = 0;  // when the bytes written so far have left the line
    // Windows: the byte a wait read to see input come (wine has no wait for a pseudo-
    // terminal's input but a read); read_some hands it out first. -1 for none.
    [[maybe_unused]] int held_ = -1;
};

}  // namespace platform
