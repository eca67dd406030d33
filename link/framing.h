#pragma once
// Frames on the wire and the two reply forms.
//
// A message in memory is 0xFF, a type byte, a body that holds no 0xFF, and the end marker
// 0xFF. On the wire the end marker is replaced by a checksum byte, the negated 8-bit sum of
// type and body, and "**". Replies carry no framing: a configuration reply is whole when its
// image reaches the continuation byte of its last hop, a text reply has no end of its own.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "link/driver.h"
#include "link/messages.h"
#include "link/ring.h"

namespace zuv {

// The checksum byte of the bytes after the start byte up to the end marker.
byte checksum(std::span<const byte> type_and_body);

// The frame of a message as it goes on the wire. The message ends at its first 0xFF after
// byte 0, or at the end of the span.
std::vector<byte> frame_of(std::span<const byte> message);

// Frames a message and hands it to the port; returns once it has left the line.
void send(Driver& port, std::span<const byte> message);
inline void send(Driver& port, const Message& m) {
    send(port, m.bytes);
}

// The bytes of one reply as they are taken from the port; what comes beyond a full ring of
// them is dropped.
struct Reply {
    std::array<byte, Ring::kSize> bytes{};
    std::size_t size = 0;

    // Takes every byte waiting; returns how many there were.
    std::size_t take(Driver& port);
    void clear() { size = 0; }
    std::span<const byte> view() const { return {bytes.data(), size}; }
};

// A text reply as a text in buf, its last byte dropped. At most buf.size() - 1 characters
// are kept; the rest of the reply is discarded.
void text_of_reply(std::span<const byte> reply, std::span<char> buf);

// Takes a configuration reply into c's image, the path settled as the image's device type
// takes it. A reply that stops short of the continuation byte of its last hop, or holds 0xFF
// inside the image, is a failed read like no reply: c stays as it was and the result is
// false.
bool parse_config_reply(std::span<const byte> reply, DeviceConfig& c);
// What has come is the start of a configuration reply that is not whole yet: 'A' 'P' (or
// as much of it as has come) and image bytes short of the continuation byte of the last
// hop, none of them 0xFF.
bool config_reply_short(std::span<const byte> reply);

}  // namespace zuv
