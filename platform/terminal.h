#pragma once
// The console on the operator's terminal, whichever system draws it: a POSIX terminal
// through terminfo (platform/posix/), or the Windows console (platform/windows/).
#include <memory>
#include <string>

#include "platform/console.h"

namespace platform {

// The console on the program's own terminal; nullptr, with the reason in *why, when the
// terminal cannot be used. Destroying it gives the terminal back as it was found.
std::unique_ptr<Console> open_terminal(std::string* why);

// Whether text written to standard output shows UTF-8; otherwise glyphs go out as ASCII
// stand-ins.
bool output_is_utf8();

}  // namespace platform
