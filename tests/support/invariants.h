#pragma once
// The invariants of the configuration the console holds, whatever was typed or received:
// the path fits the device type, the image ends where the path says and holds no 0xFF before
// its end, and the texts end within their buffers. Empty when all hold.
#include <cstdio>
#include <string>

#include "config/config.h"

namespace testing_support {

inline std::string image_problems(const zuv::ConfigState& st) {
    using namespace zuv;
    const DeviceConfig& h = st.device;
    const auto& m = h.image;
    char why[160];
    const int hops = h.hop_count();
    if (hops > max_hops(st.type)) {
        std::snprintf(why, sizeof why, "%d hops on the %s", hops, st.jex() ? "JEX" : "ZUV");
        return why;
    }
    int end = img::end_marker(hops);
    if (m[0] != kMarker || m[static_cast<std::size_t>(end)] != kMarker) {
        std::snprintf(why, sizeof why, "no end marker at %d", end);
        return why;
    }
    for (int i = 1; i < end; ++i)
        if (m[static_cast<std::size_t>(i)] == kMarker) {
            std::snprintf(why, sizeof why, "0xFF at %d before the end marker at %d", i, end);
            return why;
        }
    int want29 = hops == 0 ? 0 : hops <= 3 ? 1 : 3;
    if (m[img::kPathCont] != want29) {
        std::snprintf(why, sizeof why, "byte 29 is %d for %d hops", m[img::kPathCont], hops);
        return why;
    }
    auto terminated = [](const std::array<char, kTextSize>& t) {
        for (char c : t)
            if (c == '\0') return true;
        return false;
    };
    if (!terminated(h.beacon_text) || !terminated(h.cw_id_text)) return "a text runs past its buffer";
    return {};
}

}  // namespace testing_support
