#pragma once
// A pseudo-terminal for a simulated device: the program holds the master side, a console
// opens the slave path as its serial port. The slave is held open too and put in raw mode,
// so the line stays up while no console has it open and nothing is ever echoed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Pty {
  public:
    // nullptr, with the reason in *why, when no pseudo-terminal can be had.
    static std::unique_ptr<Pty> open(std::string* why);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    // Waits up to timeout_ms (-1: no limit) for bytes from the console; false on a signal
    // or time-out.
    bool wait_readable(int timeout_ms);
    // What the console has written, without waiting.
    std::size_t read_some(std::uint8_t* buf, std::size_t len);
    // One byte to the console; false when its queue is full or it is gone.
    bool write_byte(std::uint8_t b);

  private:
    Pty() = default;
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

}  // namespace platform
