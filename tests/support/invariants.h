#pragma once
// The invariants of the configuration the console holds, whatever was typed or received:
// the image ends where the path says, holds no 0xFF before its end, every int member equals
// its byte, and the texts end within their buffers. Empty when all hold.
#include <cstdio>
#include <string>

#include "config/config.h"

namespace testing_support {

inline std::string image_problems(const zuv::ConfigState& st) {
    using namespace zuv;
    const config& h = st.hardware;
    const auto& m = h.cmsg;
    char why[160];
    int limit = st.zuv_or_jex ? img::kMaxHopsJex : img::kMaxHopsZuv;
    if (st.num_hops < 0 || st.num_hops > limit) {
        std::snprintf(why, sizeof why, "num_hops %d on type %d", st.num_hops, st.zuv_or_jex);
        return why;
    }
    int end = img::end_marker(st.num_hops);
    if (m[0] != kMarker || m[static_cast<std::size_t>(end)] != kMarker) {
        std::snprintf(why, sizeof why, "no end marker at %d", end);
        return why;
    }
    for (int i = 1; i < end; ++i)
        if (m[static_cast<std::size_t>(i)] == kMarker) {
            std::snprintf(why, sizeof why, "0xFF at %d before the end marker at %d", i, end);
            return why;
        }
    int want29 = st.num_hops == 0 ? 0 : st.num_hops <= 3 ? 1 : 3;
    if (m[img::kPathCont] != want29) {
        std::snprintf(why, sizeof why, "byte 29 is %d for %d hops", m[img::kPathCont], st.num_hops);
        return why;
    }
    struct Mirror {
        int16 value;
        int pos;
    } mirrors[] = {{h.auto1, 4},  {h.quiet1, 5}, {h.txsync, 6}, {h.dtime0, 7}, {h.flag1, 8},
                   {h.beacon, 9}, {h.morse, 10}, {h.tele, 11},  {h.posit, 12}, {h.txdp, 14}};
    for (const auto& mi : mirrors)
        if (mi.value != m[static_cast<std::size_t>(mi.pos)]) {
            std::snprintf(why, sizeof why, "member %d differs from byte %d (%d)", mi.value, mi.pos,
                          m[static_cast<std::size_t>(mi.pos)]);
            return why;
        }
    auto terminated = [](const std::array<char, kTextSize>& t) {
        for (char c : t)
            if (c == '\0') return true;
        return false;
    };
    if (!terminated(h.btext) || !terminated(h.mtext)) return "a text runs past its buffer";
    return {};
}

}  // namespace testing_support
