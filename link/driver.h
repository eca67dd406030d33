#pragma once
// The serial driver of one port, as the rest of the console reaches it: open with line
// settings, close, write a byte, how many bytes wait, read one, discard what waits, and
// drain, which returns once everything written has left the line, so that every wait counts
// from the end of a frame.
//
// SerialDriver is the driver on a serial device path (COM1 and COM2 are two instances).
// Received bytes are taken from the device when the console asks for them (available,
// read) and kept in the port's ring; nothing runs in the background.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ring.h"
#include "link/trace.h"
#include "platform/port_list.h"
#include "platform/serial_port.h"

namespace zuv {

class Driver {
  public:
    virtual ~Driver() = default;
    virtual void open(const platform::LineSettings& line) = 0;
    virtual void close() = 0;
    virtual void write(byte b) = 0;
    virtual int16 available() = 0;
    virtual byte read() = 0;
    virtual void discard_input() = 0;
    virtual void drain() = 0;
    // Why the last open could not open the port; empty when it did.
    virtual std::string open_error() const { return {}; }
};


class SerialDriver : public Driver {
  public:
    // carries_console: whether a path is the system console's device, which is never opened.
    using ConsoleTest = std::function<bool(const std::string&)>;
    static ConsoleTest system_console_test() {
        return [](const std::string& path) { return platform::carries_console(path); };
    }
    explicit SerialDriver(std::string path, std::string name = "COM",
                          ConsoleTest carries_console = system_console_test())
        : path_(std::move(path)),
          name_(std::move(name)),
          carries_console_(std::move(carries_console)) {}
    // Every byte on the line goes to the trace as well; nullptr turns it off.
    void set_trace(Trace* trace) { trace_ = trace; }
    ~SerialDriver() override { close(); }

    void open(const platform::LineSettings& line) override;
    void close() override;
    void write(byte b) override;
    int16 available() override;
    byte read() override;
    void discard_input() override;
    void drain() override;
    std::string open_error() const override { return error_; }

    // For a program that watches the line: waits as SerialPort::wait_readable does, bytes
    // already in the ring counting as ready. gone(): the device failed while open.
    int wait_readable(int other_fd, int timeout_ms);
    bool gone() const { return port_.dead(); }
    // For a program that watches the line: what has arrived, the ring's bytes first, up to
    // len. Past the ring, so that none is dropped: what is not taken waits in the device.
    std::size_t read_some(byte* buf, std::size_t len);

  private:
    void collect();  // takes what the device has received into the ring

    std::string path_;
    std::string name_;
    std::string error_;
    ConsoleTest carries_console_;
    Trace* trace_ = nullptr;
    std::vector<byte> outgoing_;  // the frame being sent, for the trace
    platform::SerialPort port_;
    Ring ring_;
};

}  // namespace zuv
