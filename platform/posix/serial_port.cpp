#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace platform {
namespace {

// A device whose output queue stays full this long is taken for gone.
constexpr long kFullQueueMs = 2000;

struct Speed {
    int baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {{110, B110},   {150, B150},   {300, B300},   {600, B600},
                             {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}};

// B0 for a rate that has no speed code.
speed_t speed_of(int baud) {
    for (const Speed& s : kSpeeds)
        if (s.baud == baud) return s.code;
    return B0;
}

int baud_of(speed_t code) {
    for (const Speed& s : kSpeeds)
        if (s.code == code) return s.baud;
    return 0;
}

// "4800 baud 8N1"
std::string text_of(const LineSettings& line) {
    return std::to_string(line.baud) + " baud " + std::to_string(line.data_bits) + line.parity +
           std::to_string(line.stop_bits);
}

// The line settings a termios record holds.
LineSettings line_of(const termios& t) {
    LineSettings line;
    line.baud = baud_of(cfgetospeed(&t));
    line.data_bits = (t.c_cflag & CSIZE) == CS7 ? 7 : (t.c_cflag & CSIZE) == CS8 ? 8 : 0;
    line.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    line.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

bool same_line(const termios& t, const LineSettings& line) {
    LineSettings got = line_of(t);
    return got.baud == line.baud && cfgetispeed(&t) == cfgetospeed(&t) &&
           got.data_bits == line.data_bits && got.parity == line.parity &&
           got.stop_bits == line.stop_bits;
}

// false when the record cannot hold the settings (a rate with no speed code).
bool apply_line(termios& t, const LineSettings& line) {
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= line.data_bits == 7 ? CS7 : CS8;
    if (line.parity != 'N') t.c_cflag |= PARENB;
    if (line.parity == 'O') t.c_cflag |= PARODD;
    if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t speed = speed_of(line.baud);
    return speed != B0 && cfsetispeed(&t, speed) == 0 && cfsetospeed(&t, speed) == 0;
}

// Puts the line in raw mode at the settings; the reason when the device does not take them.
// tcsetattr succeeds when any part of the record was taken, so only the record read back
// tells whether the line runs as asked.
std::string set_line(int fd, termios t, const LineSettings& line) {
    if (!apply_line(t, line)) return "no such speed";
    if (tcsetattr(fd, TCSANOW, &t) != 0) return std::strerror(errno);
    termios got{};
    if (tcgetattr(fd, &got) != 0) return std::strerror(errno);
    if (!same_line(got, line)) return "the device keeps " + text_of(line_of(got));
    return {};
}

}  // namespace

bool SerialPort::open(const std::string& path, const LineSettings& line, std::string* why) {
    close();
    dead_ = false;
    line_ = line;
    line_free_us_ = 0;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *why = "cannot open " + path + ": in use by another program";
        ::close(fd);
        return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        *why = "cannot open " + path + ": not a serial device";
        ::close(fd);
        return false;
    }
    saved_.store(t);
    std::string refused = set_line(fd, t, line);
    if (!refused.empty()) {
        *why = "cannot set " + path + " to " + text_of(line) + ": " + refused;
        tcsetattr(fd, TCSANOW, &t);
        ::close(fd);
        return false;
    }
    saved_ok_ = true;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines; that is fine
    tcflush(fd, TCIFLUSH);
    fd_ = fd;
    return true;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    if (!dead_) {
        drain();
        if (saved_ok_) {
            termios saved = saved_.load<termios>();
            tcsetattr(fd(), TCSADRAIN, &saved);
        }
    }
    ::close(fd());  // releases the lock too
    fd_ = -1;
    saved_ok_ = false;
}

void SerialPort::mark_dead() {
    dead_ = true;
}

std::size_t SerialPort::read_some(std::uint8_t* buf, std::size_t len) {
    if (fd_ < 0 || dead_ || len == 0) return 0;
    while (true) {
        ssize_t n = ::read(fd(), buf, len);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        // 0 from a non-blocking tty means hang-up; any other error means the device is gone.
        if (n == 0) {
            pollfd p{fd(), POLLIN, 0};
            if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) mark_dead();
            return 0;
        }
        mark_dead();
        return 0;
    }
}

void SerialPort::write_byte(std::uint8_t b) {
    // A port that is closed or gone takes the byte's line time all the same, so that it
    // behaves in every way as a port where nothing answers.
    long long per_char = 1000000LL * line_.bits_per_char() / line_.baud;
    line_free_us_ = std::max(line_free_us_, monotonic_us()) + per_char;
    if (fd_ < 0 || dead_) return;
    long deadline_ms = monotonic_ms() + kFullQueueMs;
    while (true) {
        ssize_t n = ::write(fd(), &b, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        // The device's output queue is full; the line empties it at its own pace.
        if (n < 0 && errno == EAGAIN && wait_writable(deadline_ms)) continue;
        mark_dead();
        return;
    }
}

bool SerialPort::wait_writable(long deadline_ms) {
    while (true) {
        long left = std::max(0L, deadline_ms - monotonic_ms());
        pollfd p{fd(), POLLOUT, 0};
        int rc = poll(&p, 1, static_cast<int>(left));
        if (rc == 1) return !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
        // A signal says nothing about the device: wait on for the time left.
        if (rc < 0 && errno == EINTR) continue;
        return false;
    }
}

void SerialPort::drain() {
    if (fd_ >= 0 && !dead_) tcdrain(fd());
    while (!sleep_until_us(line_free_us_)) {
    }
}

int SerialPort::wait_readable(int other_fd, int timeout_ms) {
    if (fd_ < 0 || dead_) return kPortReady;
    pollfd p[2] = {{fd(), POLLIN, 0}, {other_fd, POLLIN, 0}};
    sigset_t during{};
    sigprocmask(SIG_BLOCK, nullptr, &during);
    sigdelset(&during, SIGINT);
    sigdelset(&during, SIGTERM);
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int rc = ppoll(p, other_fd >= 0 ? 2 : 1, timeout_ms < 0 ? nullptr : &limit, &during);
    if (rc <= 0) return 0;
    int ready = 0;
    if (p[0].revents) ready |= kPortReady;
    if (other_fd >= 0 && p[1].revents) ready |= kOtherReady;
    return ready;
}

void SerialPort::flush_input() {
    if (fd_ >= 0 && !dead_) tcflush(fd(), TCIFLUSH);
}

}  // namespace platform
