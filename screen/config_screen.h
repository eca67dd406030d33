#pragma once
// The configuration screen: the whole record, the link state, the unsaved items in the
// unsaved attribute and the commands allowed on the device type. Drawn from scratch every
// time; it reads the record and changes nothing. Bytes from the image and the texts are
// shown as their glyphs, so nothing a device sends can act on the terminal.
#include "config/config.h"
#include "platform/console.h"

namespace zuv {

// The version the title row names after "ZUV Configuration" or "JEX Configuration".
inline constexpr char kScreenVersion[] = "v1.07";

struct ScreenInputs {
    const ConfigState& st;
    int16 comport;
    bool read_failed;
    bool blink;
};

// Ends with the normal attribute and the cursor at column 1, two rows below the command
// list, where the prompt goes.
void display_config(platform::Console& con, const ScreenInputs& in, const DeviceConfig* c);

}  // namespace zuv
