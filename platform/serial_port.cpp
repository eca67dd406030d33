/*
 * Drives a tty in raw, non-blocking mode and keeps its own count of line time beside the kernel's
 * output queue. open() sets fd_ only once the device is locked, its settings recorded and the new
 * ones applied; close() drains and puts the old ones back. write_byte() moves line_free_us_
 * forward, and drain() waits for that moment as well as for the kernel. A failure sets dead_,
 * after which reads and writes leave the descriptor alone.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace platform {
namespace {

speed_t speed_of(int baud) {
    switch (baud) {
        case 110:
            return B110;
        case 150:
            return B150;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        default:
            return B9600;
    }
}

void apply_line(termios& t, const LineSettings& line) {
    cfmakeraw(&t);
    // The code below only sets bits, so old ones must go first: a leftover CSTOPB would turn 8N1
    // into 8N2.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= line.data_bits == 7 ? CS7 : CS8;
    if (line.parity != 'N') t.c_cflag |= PARENB;
    if (line.parity == 'O') t.c_cflag |= PARODD;
    if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed_of(line.baud));
    cfsetospeed(&t, speed_of(line.baud));
}

}  // namespace

bool SerialPort::open(const std::string& path, const LineSettings& line, std::string* why) {
    // Must come before the resets: close() still needs the old port's dead_ and line_free_us_ to
    // drain it.
    close();
    dead_ = false;
    line_ = line;
    line_free_us_ = 0;
    // O_NONBLOCK also keeps the open from waiting for a carrier, as CLOCAL is not set yet.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Locking before any setting is touched leaves a port that another program has locked
    // undisturbed.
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
    saved_ = t;
    saved_ok_ = true;
    apply_line(t, line);
    tcsetattr(fd, TCSANOW, &t);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines; that is fine
    // Bytes that came in before the new settings took hold are dropped.
    tcflush(fd, TCIFLUSH);
    fd_ = fd;
    return true;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    if (!dead_) {
        drain();
        if (saved_ok_) tcsetattr(fd_, TCSADRAIN, &saved_);
    }
    ::close(fd_);  // releases the lock too
    fd_ = -1;
    saved_ok_ = false;
}

void SerialPort::mark_dead() {
    dead_ = true;
}

std::size_t SerialPort::read_some(std::uint8_t* buf, std::size_t len) {
    if (fd_ < 0 || dead_ || len == 0) return 0;
    while (true) {
        ssize_t n = ::read(fd_, buf, len);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        // 0 from a non-blocking tty means hang-up; any other error means the device is gone.
        if (n == 0) {
            // With VMIN and VTIME at 0, a read may also give 0 when nothing has come, so only a
            // hang-up or error from poll counts as death.
            pollfd p{fd_, POLLIN, 0};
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
    // A byte starts when the line is free, or now if it is idle. At 4800 baud 8N1 a character
    // takes 10 bits, 2083 us, so two bytes written together to an idle line end about 4166 us on.
    line_free_us_ = std::max(line_free_us_, monotonic_us()) + per_char;
    if (fd_ < 0 || dead_) return;
    while (true) {
        ssize_t n = ::write(fd_, &b, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The device's output queue is full; the line empties it at its own pace.
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 2000) == 1 && !(p.revents & (POLLERR | POLLHUP))) continue;
        }
        mark_dead();
        return;
    }
}

void SerialPort::drain() {
    if (fd_ >= 0 && !dead_) tcdrain(fd_);
    // A sleep that ends early returns false and is taken up again, so the full line time passes
    // even on a closed or dead port.
    while (!sleep_until_us(line_free_us_)) {
    }
}

void SerialPort::flush_input() {
    if (fd_ >= 0 && !dead_) tcflush(fd_, TCIFLUSH);
}

}  // namespace platform
