#pragma once
// The text attributes of the console. set_attribute() is the only way an attribute is set.
#include "config/config.h"
#include "platform/console.h"

namespace zuv {

constexpr byte kNormal = 0x1E;        // yellow on blue
constexpr byte kUnsavedBlink = 0x9E;  // yellow on blue, blinking
constexpr byte kUnsavedGrey = 0x17;   // light grey on blue

// The normal attribute, or the unsaved one: blinking when blink is set, grey when it is not.
inline void set_attribute(platform::Console& con, bool blink, bool unsaved) {
    con.textattr(!unsaved ? kNormal : blink ? kUnsavedBlink : kUnsavedGrey);
}

}  // namespace zuv
