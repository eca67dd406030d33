#pragma once
// The serial devices of this machine: for --list-ports the stable /dev/serial/by-id links
// first, then USB serial adapters (ttyUSB, ttyACM) and the built-in ports (ttyS) that have
// a UART behind them; the adapters that COM1 and COM2 default to; and whether a device
// carries the kernel's console, which the console must never write frames onto.
//
// Where these are found is each system's own (platform/linux/port_list.cpp); the paths below
// are Linux's, and tests pass a tree of the same shape.
#include <string>
#include <vector>

namespace platform {

// dev and sys_tty are /dev and /sys/class/tty, or a tree of the same shape in tests.
std::vector<std::string> list_serial_ports(const std::string& dev = "/dev",
                                           const std::string& sys_tty = "/sys/class/tty");

// The USB serial adapters: the links in by_id, in the order --list-ports gives them.
std::vector<std::string> serial_adapters(const std::string& by_id = "/dev/serial/by-id");

// Where the kernel names its console devices ("tty0 ttyS0"), and the folder of their nodes.
struct ConsoleFiles {
    std::string active = "/sys/class/tty/console/active";
    std::string dev = "/dev";
};

// True when path, followed through its links, is the same character device as one that
// carries the kernel's console. Opens nothing.
bool carries_console(const std::string& path, const ConsoleFiles& files = {});

}  // namespace platform
