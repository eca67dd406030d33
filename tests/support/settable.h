#pragma once
// What a round trip through a configuration file must give back: the image bytes some
// command sets on the device's type, and the texts whose interval is not 0. A ZUV module
// keeps AUTO, QUIET, TXDP and the two-channel bit from a JEX past, which no ZUV command sets;
// a text with a zero interval is neither read nor written.
#include "config/config.h"
#include "sim/device.h"

namespace testing_support {

inline sim::Eeprom settable(sim::Eeprom e) {
    using namespace zuv;
    if (e.image.size() <= static_cast<std::size_t>(img::kMorse)) return e;
    if (!(e.image[img::kFlags] & kFlagJex)) {
        for (int pos : {img::kAuto, img::kQuiet, img::kTxdp})
            e.image[static_cast<std::size_t>(pos)] = 0;
        e.image[img::kFlags] &= static_cast<byte>(~kFlagTwoChannels);
    }
    if (e.image[img::kBeacon] == 0) e.beacon.clear();
    if (e.image[img::kMorse] == 0) e.morse.clear();
    return e;
}

}  // namespace testing_support
