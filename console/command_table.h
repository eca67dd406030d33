#pragma once
// The keyword lookup over the table of commands (config/command_numbers.h). The number
// selects the command, indexes its change mark and numbers its help page; 0 means no keyword
// matched.
#include "config/command_numbers.h"
#include "config/config.h"

namespace zuv {

// The number of the keyword or alias that equals msg exactly (case counts), or 0.
int16 function_number(const char* msg);

}  // namespace zuv
