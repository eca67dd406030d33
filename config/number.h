#pragma once
// The one number reader of the console, in the manner of the scan format " %d": leading
// white space, an optional sign, then digits up to the first character that is not one.
// Values beyond the 16-bit range saturate at -32768 and 32767.
#include <optional>

#include "config/config.h"

namespace zuv {

std::optional<int16> read_int(const char* s);
// Whether a token is a number and nothing else: an optional sign, then digits alone.
bool whole_number(const char* s);

}  // namespace zuv
