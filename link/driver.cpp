#include "link/driver.h"

namespace zuv {

void SerialDriver::open(const platform::LineSettings& line) {
    ring_.clear();
    error_.clear();
    // Frames written onto the system console would land on its screen and its login; the
    // port then stays closed, a port where nothing answers.
    if (carries_console_(path_)) {
        port_.close();
        error_ = path_ + " carries the system console";
    } else {
        port_.open(path_, line, &error_);
    }
    if (trace_) trace_->note(error_.empty() ? "opened " + path_ : error_, name_.c_str());
}

void SerialDriver::close() {
    if (trace_ && port_.is_open()) trace_->note("closed " + path_, name_.c_str());
    port_.close();
}

void SerialDriver::write(byte b) {
    if (trace_) outgoing_.push_back(b);
    port_.write_byte(b);
}

void SerialDriver::drain() {
    port_.drain();
    if (trace_ && !outgoing_.empty()) {
        trace_->sent(outgoing_, name_.c_str());
        outgoing_.clear();
    }
}

void SerialDriver::collect() {
    byte buf[256];
    while (std::size_t n = port_.read_some(buf, sizeof buf)) {
        if (trace_) trace_->received(std::span<const byte>(buf, n), name_.c_str());
        // Bytes that find the ring full are dropped, as the receive interrupt drops them.
        for (std::size_t i = 0; i < n; ++i) ring_.put(buf[i]);
    }
}

int16 SerialDriver::available() {
    collect();
    return ring_.count();
}

byte SerialDriver::read() {
    if (ring_.count() == 0) collect();
    return ring_.take();
}

int SerialDriver::wait_readable(int other_fd, int timeout_ms) {
    if (ring_.count() > 0) return platform::SerialPort::kPortReady;
    return port_.wait_readable(other_fd, timeout_ms);
}

std::size_t SerialDriver::read_some(byte* buf, std::size_t len) {
    std::size_t n = 0;
    while (n < len && ring_.count() > 0) buf[n++] = ring_.take();
    if (n > 0) return n;
    n = port_.read_some(buf, len);
    if (trace_ && n > 0) trace_->received(std::span<const byte>(buf, n), name_.c_str());
    return n;
}

void SerialDriver::discard_input() {
    port_.flush_input();
    ring_.clear();
}

}  // namespace zuv
