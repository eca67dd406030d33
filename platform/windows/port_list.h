#pragma once
// Where Windows keeps what platform/port_list.h tells: the COM names of the ports present in
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, and the friendly names SetupAPI gives the devices of
// the Ports class. The lines --list-ports makes of them need neither, for the tests.
#include <map>
#include <string>
#include <vector>

#include "platform/port_list.h"

namespace platform {

// True when a comes before b: COM2 before COM10, by number; other names after the COM
// names, in the order of their text.
bool com_before(const std::string& a, const std::string& b);

// The ports in com_before order, each once, with its friendly name where friendly has one
// (keys upper-case): "COM7 (USB Serial Port)" for "USB Serial Port (COM7)".
std::vector<std::string> port_lines(std::vector<std::string> names,
                                    const std::map<std::string, std::string>& friendly);

}  // namespace platform
