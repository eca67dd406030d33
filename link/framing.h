#pragma once
// Messages to the device and the two reply forms.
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
#include "link/ring.h"

namespace zuv {

// Message types.
namespace message_type {
constexpr byte kReset = 0x00;
constexpr byte kImage = 0x01;
constexpr byte kBeaconText = 0x02;
constexpr byte kMorseText = 0x03;
constexpr byte kRead = 0x04;
constexpr byte kBeaconRequest = 0x05;
constexpr byte kMorseRequest = 0x06;
constexpr byte kInit = 0x07;
constexpr byte kBlank = 0x09;
constexpr byte kAttention = 0x0F;

struct Named {
    byte type;
    const char* name;
};
// The names of the message types, as the line trace and zuvsim's log show them.
inline constexpr std::array<Named, 10> kNames = {{
    {kReset, "reset message"},
    {kImage, "image message"},
    {kBeaconText, "beacon text message"},
    {kMorseText, "CW ID text message"},
    {kRead, "read request"},
    {kBeaconRequest, "beacon text request"},
    {kMorseRequest, "CW ID text request"},
    {kInit, "init message"},
    {kBlank, "blank message"},
    {kAttention, "attention message"},
}};
}  // namespace message_type

// The name of the message a frame carries ("read request", "image message", "GPS test
// sentence", ...).
std::string message_name(std::span<const byte> frame);

// Never defined and not constexpr: reaching it while a Message is built is the
// compile-time error of a body that does not fit.
void message_body_too_long();

// A fixed message: type and body, laid out in memory with start byte and end marker. Built
// at compile time only, so that every body is checked against the buffer.
struct Message {
    std::array<byte, 16> bytes{};
    consteval Message(byte type, std::string_view body) {
        if (body.size() + 3 > bytes.size()) message_body_too_long();
        bytes[0] = kMarker;
        bytes[1] = type;
        std::size_t i = 2;
        for (char ch : body) bytes[i++] = static_cast<byte>(ch);
        bytes[i] = kMarker;
    }
};

// The messages that never change.
inline constexpr Message kResetMessage{message_type::kReset, "RESET"};
inline constexpr Message kReadRequest{message_type::kRead, "READ"};
inline constexpr Message kBeaconRequest{message_type::kBeaconRequest, "DUMMY"};
inline constexpr Message kMorseRequest{message_type::kMorseRequest, "DUMMY TEXT"};
inline constexpr Message kInitMessage{message_type::kInit, "INIT"};
inline constexpr Message kBlankMessage{message_type::kBlank, "BLANK"};
inline constexpr Message kAttentionMessage{message_type::kAttention, "DUMMY"};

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
