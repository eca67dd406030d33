#pragma once
// The command table: keyword to command number. The number selects the command, indexes its
// change mark and numbers its help page; 0 means no keyword matched.
#include "config/command_numbers.h"
#include "config/config.h"

namespace zuv {

extern const char* const p1[29];
extern const int16 LUT[28];

// The number of the keyword that equals msg exactly (case counts), or 0.
int16 function_number(const char* msg);

}  // namespace zuv
