#pragma once
// The context help pages, one per command number, made from the rows of the command tables
// (config/settings.h). A page is a header line (the syntax and, for commands that take a
// number, the allowed range), the device line, and a body of short paragraphs. No page is
// longer than the screen.
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/console.h"

namespace zuv {

// The lines of the page of command command (TELE's depends on the device type); empty for
// KESTRAN and for numbers that have no command. A line may end in "\n", which leaves an
// empty row after it.
const std::vector<std::string>& help_page(int16 command, DeviceType type);

// Clears the screen, shows the page and waits for one key.
void help_text(platform::Console& con, int16 command, DeviceType type);

}  // namespace zuv
