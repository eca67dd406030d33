#pragma once
// Where Linux keeps what platform/port_list.h tells: the stable /dev/serial/by-id links of
// USB adapters, the ttyUSB, ttyACM and ttyS nodes (a ttyS only with a UART behind it), and
// the names of the console devices in sysfs. Tests pass a tree of the same shape.
#include <string>
#include <vector>

#include "platform/port_list.h"

namespace platform {

// dev and sys_tty are /dev and /sys/class/tty, or a tree of the same shape. The port that
// carries the kernel's console (sys_tty/console/active) is marked so.
std::vector<std::string> list_serial_ports(const std::string& dev, const std::string& sys_tty);

// The links in by_id (/dev/serial/by-id), sorted.
std::vector<std::string> serial_adapters(const std::string& by_id);

// Where the kernel names its console devices ("tty0 ttyS0"), and the folder of their nodes.
struct ConsoleFiles {
    std::string active = "/sys/class/tty/console/active";
    std::string dev = "/dev";
};

// True when path, followed through its links, is the same character device as one that
// carries the kernel's console.
bool carries_console(const std::string& path, const ConsoleFiles& files);

}  // namespace platform
