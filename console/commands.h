#pragma once
// The commands of the loop, by command number.
#include "config/command_line.h"
#include "config/config.h"
#include "config/edit.h"

namespace zuv {

struct Session;

// Runs command command (1 to kCommandCount) on the session and returns to the loop.
void run_command(Session& s, int16 command);

}  // namespace zuv
