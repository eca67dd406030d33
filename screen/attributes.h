#pragma once
// The text attributes of the console. set_attribute() is the only way an attribute is set.
#include "config/config.h"
#include "platform/console.h"

namespace zuv {

constexpr byte kNormal = 0x1E;        // yellow on blue
constexpr byte kUnsavedBlink = 0x9E;  // yellow on blue, blinking
constexpr byte kUnsavedGrey = 0x17;   // light grey on blue

// n == 0: the normal attribute; otherwise the unsaved attribute, blinking when blink_opt
// is set and grey when it is not.
inline void set_attribute(platform::Console& con, int16 blink_opt, int n) {
    con.textattr(n == 0 ? kNormal : blink_opt ? kUnsavedBlink : kUnsavedGrey);
}

}  // namespace zuv
