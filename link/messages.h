#pragma once
// The messages of the link: their types and names, and the fixed messages, laid out in
// memory with start byte and end marker. Apart from framing, so that the line trace can name
// what it sees without the driver.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "config/config.h"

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

}  // namespace zuv
