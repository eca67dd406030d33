#pragma once
// The commands of the loop, by command number.
#include "config/config.h"

namespace zuv {

struct Session;

// Runs command fn (1 to kCommandCount) on the session and returns to the loop.
void run_command(Session& s, int16 fn);

}  // namespace zuv
