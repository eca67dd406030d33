#pragma once
// The parts of the Windows serial port that need no device, for the tests: the device name
// a port name opens, and the line settings in a DCB.
#include <windows.h>

#include <string>

#include "platform/serial_port.h"

namespace platform::win {

// "\\.\COM12" for "COM12" or "com12": the names from COM10 up open only so. Any other name
// is used as given.
std::string device_name(const std::string& port);

// base with the line settings, binary, no flow control, DTR and RTS on.
DCB dcb_of(DCB base, const LineSettings& line);

// The line settings a DCB holds.
LineSettings line_of(const DCB& dcb);

}  // namespace platform::win
