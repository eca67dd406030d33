#pragma once
// The serial devices of this machine, for --list-ports: the stable /dev/serial/by-id links
// first, then USB serial adapters (ttyUSB, ttyACM) and the built-in ports (ttyS) that have
// a UART behind them.
#include <string>
#include <vector>

namespace platform {

// dev and sys_tty are /dev and /sys/class/tty, or a tree of the same shape in tests.
std::vector<std::string> list_serial_ports(const std::string& dev = "/dev",
                                           const std::string& sys_tty = "/sys/class/tty");

}  // namespace platform
