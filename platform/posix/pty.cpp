/*
 * Opens a pseudo-terminal pair in raw mode and moves bytes through its master end, which never
 * blocks, so waiting is left to wait_readable.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::unique_ptr<Pty> Pty::open(std::string* why) {
    std::unique_ptr<Pty> p(new Pty);
    p->master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p->master_ < 0 || grantpt(p->master_) != 0 || unlockpt(p->master_) != 0) {
        *why = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return nullptr;
    }
    p->slave_path_ = ptsname(p->master_);
    // Held open for the object's life: with no slave descriptor open, Linux reports a hangup on
    // the master.
    p->slave_ = ::open(p->slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (p->slave_ >= 0 && tcgetattr(p->slave_, &t) == 0) {
        // Raw mode stops the line discipline from echoing the master's bytes back or translating
        // them.
        cfmakeraw(&t);
        tcsetattr(p->slave_, TCSANOW, &t);
    }
    return p;
}

Pty::~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

bool Pty::wait_readable(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    // A hangup or error without POLLIN also wakes poll, but counts as not readable.
    return poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
}

std::size_t Pty::read_some(std::uint8_t* buf, std::size_t len) {
    ssize_t n = read(master_, buf, len);
    // 0 stands alike for nothing waiting, end of file and an error.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool Pty::write_byte(std::uint8_t b) {
    return write(master_, &b, 1) == 1;
}

}  // namespace platform
