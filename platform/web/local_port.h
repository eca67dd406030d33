#pragma once
// A port inside the page, opened by its name as a granted one is, through the same
// SerialPort: the simulated device of "Try it without a device". Its owner says what the
// line does; the port keeps the line's times on the page's clock.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::web {

class LocalPort {
  public:
    virtual ~LocalPort() = default;
    // A byte from the console that ends on the line at end_us.
    virtual void take(std::uint8_t b, long long end_us) = 0;
    // What has reached the console's end by now_us, up to len bytes.
    virtual std::size_t give(std::uint8_t* buf, std::size_t len, long long now_us) = 0;
    // When the next byte reaches the console's end; -1 while none is on its way.
    virtual long long next_us() const = 0;
    // The console opened the port (again): nothing it has not read yet is kept.
    virtual void reset() = 0;
};

// From now on SerialPort::open(name) opens port, which outlives every SerialPort on it.
void add_local_port(const std::string& name, LocalPort* port);

}  // namespace platform::web
