#pragma once
// The serial driver of one port, as the rest of the console reaches it: the six operations
// of the original driver plus AsynchDrain, which returns once everything handed to
// AsynchOut has left the line, so that every wait counts from the end of a frame.
//
// SerialDriver is the driver on a serial device path (COM1 and COM2 are two instances).
// Received bytes are taken from the device when the console asks for them (AsynchInStat,
// AsynchIn) and kept in the port's ring; nothing runs in the background.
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
    virtual void AsynchInit(byte settings) = 0;
    virtual void AsynchStop() = 0;
    virtual void AsynchOut(byte b) = 0;
    virtual int16 AsynchInStat() = 0;
    virtual byte AsynchIn() = 0;
    virtual void EmptyBuffer() = 0;
    virtual void AsynchDrain() = 0;
    // Why the last AsynchInit could not open the port; empty when it did.
    virtual std::string open_error() const { return {}; }
};

// Line settings of a PC BIOS serial settings byte (0xC3: 4800 baud, 8N1).
platform::LineSettings decode_settings(byte settings);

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
    ~SerialDriver() override { AsynchStop(); }

    void AsynchInit(byte settings) override;
    void AsynchStop() override;
    void AsynchOut(byte b) override;
    int16 AsynchInStat() override;
    byte AsynchIn() override;
    void EmptyBuffer() override;
    void AsynchDrain() override;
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
