#pragma once
// The address entries of the image as the screen and a file show them: each call sign with
// its SSID, and the hops the path lists.
#include <string>

#include "config/config.h"

namespace zuv {

// Where a call sign's six bytes end: the screen shows them up to the first blank, a file
// up to the last byte that is not one.
enum class CallEnd { kFirstBlank, kLastNonBlank };

// The bytes of entry k's call sign, then "-n" for an SSID that is not 0.
std::string call_sign(const DeviceConfig& c, int k, CallEnd end);

}  // namespace zuv
