/*
 * Names a frame by its type byte for display; a '$' start is recognised first, as it has no type.
 */
#include "link/messages.h"

namespace zuv {

std::string message_name(std::span<const byte> frame) {
    if (frame.empty()) return "nothing";
    if (frame[0] == '$') return "GPS test sentence";
    if (frame[0] != kMarker || frame.size() < 2) return "bytes";
    for (const auto& n : message_type::kNames)
        if (n.type == frame[1]) return n.name;
    return "unknown message";
}

}  // namespace zuv
