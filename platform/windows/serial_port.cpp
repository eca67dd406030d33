#include "platform/windows/serial_port.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/windows/stdin.h"
#include "platform/windows/text.h"
#include "platform/windows/wait.h"
#include "platform/windows/wake.h"

namespace platform {
namespace win {

std::string device_name(const std::string& port) {
    bool com =
        port.size() > 3 && upper(port.substr(0, 3)) == "COM" &&
        std::all_of(port.begin() + 3, port.end(), [](char c) { return c >= '0' && c <= '9'; });
    return com ? "\\\\.\\" + port : port;
}

DCB dcb_of(DCB d, const LineSettings& line) {
    d.DCBlength = sizeof d;
    d.BaudRate = static_cast<DWORD>(line.baud);
    d.ByteSize = static_cast<BYTE>(line.data_bits);
    d.Parity = line.parity == 'O' ? ODDPARITY : line.parity == 'E' ? EVENPARITY : NOPARITY;
    d.StopBits = line.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    d.fBinary = TRUE;
    d.fParity = line.parity != 'N';
    d.fOutxCtsFlow = FALSE;
    d.fOutxDsrFlow = FALSE;
    d.fDtrControl = DTR_CONTROL_ENABLE;
    d.fDsrSensitivity = FALSE;
    d.fTXContinueOnXoff = TRUE;
    d.fOutX = FALSE;
    d.fInX = FALSE;
    d.fErrorChar = FALSE;
    d.fNull = FALSE;
    d.fRtsControl = RTS_CONTROL_ENABLE;
    // A line error must not stop every read and write until it is cleared.
    d.fAbortOnError = FALSE;
    return d;
}

LineSettings line_of(const DCB& d) {
    LineSettings line;
    line.baud = static_cast<int>(d.BaudRate);
    line.data_bits = d.ByteSize;
    line.parity = d.Parity == NOPARITY     ? 'N'
                  : d.Parity == ODDPARITY  ? 'O'
                  : d.Parity == EVENPARITY ? 'E'
                                           : '?';
    line.stop_bits = d.StopBits == ONESTOPBIT ? 1 : d.StopBits == TWOSTOPBITS ? 2 : 0;
    return line;
}

}  // namespace win

namespace {

// A device that takes no byte for this long is taken for gone.
constexpr DWORD kFullQueueMs = 2000;
// A wait with no limit looks at the stop this often.
constexpr long long kSliceUs = 250000;
// A read returns what the queue holds at once, or waits this long for the next byte; the
// waits of wait_readable end it sooner.
constexpr DWORD kReadWaitMs = 60000;

HANDLE handle_of(std::intptr_t fd) {
    return reinterpret_cast<HANDLE>(fd);
}

// A manual-reset event of this thread for the overlapped reads and writes.
struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};
HANDLE io_event() {
    thread_local Event event;
    return event.handle;
}

// "4800 baud 8N1"
std::string text_of(const LineSettings& line) {
    return std::to_string(line.baud) + " baud " + std::to_string(line.data_bits) + line.parity +
           std::to_string(line.stop_bits);
}

bool same_line(const LineSettings& a, const LineSettings& b) {
    return a.baud == b.baud && a.data_bits == b.data_bits && a.parity == b.parity &&
           a.stop_bits == b.stop_bits;
}

// Sets the line; the reason when the device does not take it. Only the state read back
// tells whether the line runs as asked.
std::string set_line(HANDLE h, const DCB& found, const LineSettings& line) {
    DCB want = win::dcb_of(found, line);
    if (!SetCommState(h, &want)) return win::system_message(GetLastError());
    DCB got{};
    got.DCBlength = sizeof got;
    if (!GetCommState(h, &got)) return win::system_message(GetLastError());
    if (!same_line(win::line_of(got), line))
        return "the device keeps " + text_of(win::line_of(got));
    return {};
}

// Finishes an overlapped read or write begun with started as its result, waiting up to
// wait_ms; false when it failed or did not end in time (it is then cancelled).
bool finish(HANDLE h, OVERLAPPED& ov, BOOL started, DWORD wait_ms, DWORD* n) {
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    if (!started && WaitForSingleObject(ov.hEvent, wait_ms) != WAIT_OBJECT_0) {
        CancelIoEx(h, &ov);
        GetOverlappedResult(h, &ov, n, TRUE);
        return false;
    }
    return GetOverlappedResult(h, &ov, n, FALSE) != 0;
}

// How a wait for the port's next byte ended.
enum class Waited { byte, nothing, other, woken, deadline, failed };

// Reads the port's next byte into *byte, waiting for it until deadline_us, the wake event
// or (other, when not null) standard input.
Waited read_next(HANDLE h, HANDLE other, long long deadline_us, std::uint8_t* byte) {
    OVERLAPPED ov{};
    ov.hEvent = io_event();
    DWORD n = 0;
    if (!ReadFile(h, byte, 1, &n, &ov) && GetLastError() != ERROR_IO_PENDING) return Waited::failed;
    HANDLE all[3] = {ov.hEvent, win::wake_event(), other};
    int which = win::wait_any(all, other ? 3 : 2, deadline_us);
    if (which != 0) CancelIoEx(h, &ov);
    // A byte may have come while the read was being cancelled: it counts all the same.
    if (!GetOverlappedResult(h, &ov, &n, TRUE) && GetLastError() != ERROR_OPERATION_ABORTED)
        return Waited::failed;
    if (n == 1) return Waited::byte;
    return which == 0    ? Waited::nothing
           : which == 1  ? Waited::woken
           : which == 2  ? Waited::other
           : which == -1 ? Waited::deadline
                         : Waited::failed;
}

}  // namespace

bool SerialPort::open(const std::string& path, const LineSettings& line, std::string* why) {
    close();
    dead_ = false;
    line_ = line;
    line_free_us_ = 0;
    held_ = -1;
    // Share mode 0: no other program has the port while this one does.
    HANDLE h = CreateFileW(win::wide(win::device_name(path)).c_str(), GENERIC_READ | GENERIC_WRITE,
                           0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        *why = "cannot open " + path + ": " +
               (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION
                    ? std::string("in use by another program")
                    : win::system_message(e));
        return false;
    }
    DCB found{};
    found.DCBlength = sizeof found;
    if (!GetCommState(h, &found)) {
        *why = "cannot open " + path + ": not a serial device";
        CloseHandle(h);
        return false;
    }
    saved_.store(found);
    std::string refused = set_line(h, found, line);
    // A read returns what has arrived at once, and on an empty queue waits for the first
    // byte; writes wait as long as they need.
    COMMTIMEOUTS at_once{MAXDWORD, MAXDWORD, kReadWaitMs, 0, 0};
    if (refused.empty() && !SetCommTimeouts(h, &at_once))
        refused = win::system_message(GetLastError());
    if (!refused.empty()) {
        *why = "cannot set " + path + " to " + text_of(line) + ": " + refused;
        SetCommState(h, &found);
        CloseHandle(h);
        return false;
    }
    saved_ok_ = true;
    PurgeComm(h, PURGE_RXCLEAR | PURGE_RXABORT);
    fd_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void SerialPort::close() {
    if (fd_ == -1) return;
    if (!dead_) {
        drain();
        if (saved_ok_) {
            DCB saved = saved_.load<DCB>();
            SetCommState(handle_of(fd_), &saved);
        }
    }
    CloseHandle(handle_of(fd_));
    fd_ = -1;
    saved_ok_ = false;
}

void SerialPort::mark_dead() {
    dead_ = true;
}

std::size_t SerialPort::read_some(std::uint8_t* buf, std::size_t len) {
    if (fd_ == -1 || dead_ || len == 0) return 0;
    std::size_t got = 0;
    if (held_ >= 0) {
        buf[got++] = static_cast<std::uint8_t>(held_);
        held_ = -1;
    }
    HANDLE h = handle_of(fd_);
    // Only what the queue holds, so that the read cannot wait. A device gone fails the look
    // or the read.
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h, &errors, &stat)) {
        mark_dead();
        return 0;
    }
    if (stat.cbInQue == 0 || got == len) return got;
    OVERLAPPED ov{};
    ov.hEvent = io_event();
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(len - got, stat.cbInQue));
    if (!finish(h, ov, ReadFile(h, buf + got, want, &n, &ov), kFullQueueMs, &n)) {
        mark_dead();
        return 0;
    }
    return got + n;
}

void SerialPort::write_byte(std::uint8_t b) {
    // A port that is closed or gone takes the byte's line time all the same, so that it
    // behaves in every way as a port where nothing answers.
    long long per_char = 1000000LL * line_.bits_per_char() / line_.baud;
    line_free_us_ = std::max(line_free_us_, monotonic_us()) + per_char;
    if (fd_ == -1 || dead_) return;
    HANDLE h = handle_of(fd_);
    OVERLAPPED ov{};
    ov.hEvent = io_event();
    DWORD n = 0;
    if (!finish(h, ov, WriteFile(h, &b, 1, &n, &ov), kFullQueueMs, &n) || n != 1) mark_dead();
}

void SerialPort::drain() {
    if (fd_ != -1 && !dead_) FlushFileBuffers(handle_of(fd_));
    while (!sleep_until_us(line_free_us_)) {
    }
}

int SerialPort::wait_readable(int other_fd, int timeout_ms) {
    if (fd_ == -1 || dead_ || held_ >= 0) return kPortReady;
    HANDLE h = handle_of(fd_);
    HANDLE other = other_fd >= 0 ? win::stdin_event() : nullptr;
    long long deadline = timeout_ms < 0 ? -1 : monotonic_us() + timeout_ms * 1000LL;
    while (true) {
        if (other && WaitForSingleObject(other, 0) == WAIT_OBJECT_0) return kOtherReady;
        long long now = monotonic_us();
        if (deadline >= 0 && now >= deadline) return 0;
        std::uint8_t byte = 0;
        switch (read_next(h, other, deadline < 0 ? now + kSliceUs : deadline, &byte)) {
            case Waited::byte:
                held_ = byte;
                return kPortReady;
            case Waited::woken:
                ResetEvent(win::wake_event());
                return 0;
            case Waited::failed:
                mark_dead();
                return kPortReady;
            case Waited::deadline:
                if (deadline < 0 && stop_requested()) return 0;
                break;
            case Waited::nothing:
            case Waited::other:
                break;
        }
    }
}

void SerialPort::flush_input() {
    held_ = -1;
    if (fd_ != -1 && !dead_) PurgeComm(handle_of(fd_), PURGE_RXCLEAR);
}

}  // namespace platform
