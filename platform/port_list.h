#pragma once
// The serial ports of this machine: for --list-ports every port it has, USB serial adapters
// first; the adapters that COM1 and COM2 default to; the port each defaults to without one;
// and whether a port carries the system console, which the console must never write frames
// onto. Where these are found is each system's own (platform/linux/, platform/windows/).
#include <string>
#include <vector>

namespace platform {

// The ports for --list-ports, one name or path each, with a description where the system
// gives one ("COM7 (USB Serial Port)"); one that carries the system console says so.
std::vector<std::string> list_serial_ports();

// The USB serial adapters, in the order --list-ports gives them: what COM1 and COM2 default
// to where the system can tell adapters from built-in ports; empty where it cannot.
std::vector<std::string> serial_adapters();

// The built-in port that COM1 (n = 1) or COM2 (n = 2) is without an adapter or a setting.
std::string builtin_port(int n);

// True when path is the device that carries the system console. Opens nothing.
bool carries_console(const std::string& path);

}  // namespace platform
