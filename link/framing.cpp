#include "link/framing.h"

#include <algorithm>

#include "config/config.h"

namespace zuv {

constexpr byte kFrameEnd = '*';
constexpr std::size_t kSendBuffer = 300;  // start byte, type and body of any message fit

byte checksum(std::span<const byte> type_and_body) {
    // The sum runs over signed bytes in 16 bits; only its low 8 bits count.
    int16 crc = 0;
    for (byte b : type_and_body) crc = static_cast<int16>(crc + static_cast<signed char>(b));
    return static_cast<byte>(-crc & 0xFF);
}

namespace {

// The frame of a message in a fixed working buffer; returns its length.
std::size_t build_frame(std::span<const byte> message, std::array<byte, kSendBuffer>& out) {
    if (message.empty()) return 0;
    std::size_t end = 1;
    while (end < message.size() && end < kSendBuffer - 3 && message[end] != kMarker) ++end;
    std::copy(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(end), out.begin());
    out[end] = checksum(message.subspan(1, end - 1));
    out[end + 1] = kFrameEnd;
    out[end + 2] = kFrameEnd;
    return end + 3;
}

}  // namespace

std::vector<byte> frame_of(std::span<const byte> message) {
    std::array<byte, kSendBuffer> buf{};
    return std::vector<byte>(buf.begin(),
                             buf.begin() + static_cast<std::ptrdiff_t>(build_frame(message, buf)));
}

void send(Driver& port, std::span<const byte> message) {
    std::array<byte, kSendBuffer> buf{};
    std::size_t n = build_frame(message, buf);
    for (std::size_t i = 0; i < n; ++i) port.write(buf[i]);
    port.drain();
}

std::size_t Reply::take(Driver& port) {
    int16 num = port.available();
    for (int16 i = 0; i < num; ++i) {
        byte b = port.read();
        if (size < bytes.size()) bytes[size++] = b;
    }
    return num > 0 ? static_cast<std::size_t>(num) : 0;
}

void text_of_reply(std::span<const byte> reply, std::span<char> buf) {
    // The reply's last byte is not part of the text.
    std::size_t len = reply.empty() ? 0 : std::min(reply.size() - 1, buf.size() - 1);
    for (std::size_t i = 0; i < len; ++i) buf[i] = static_cast<char>(reply[i]);
    buf[len] = '\0';
}


namespace {

std::size_t cont_byte(int entry) {
    return static_cast<std::size_t>(img::entry(entry) + img::kCont);
}

// Hops announced by the continuation bytes, counting only bytes that arrived (the image
// through byte `last`); -1 when the chain runs past them.
int16 announced_hops(const DeviceConfig& c, bool jex, int last) {
    int16 hops = 0;
    while (hops < img::kMaxHopsZuv) {
        if (static_cast<int>(cont_byte(hops)) > last) return -1;
        if (c.image[cont_byte(hops)] == 0) break;
        ++hops;
    }
    if (jex && hops > img::kMaxHopsJex) hops = img::kMaxHopsJex;
    if (static_cast<int>(cont_byte(hops)) > last) return -1;
    return hops;
}

}  // namespace

namespace {

// The reply laid out in got as the image it carries, with the number of image bytes kept;
// false when it is no configuration reply. 195 image bytes after 'A' 'P' and the end marker
// fill the image; more are dropped.
bool lay_out(std::span<const byte> reply, DeviceConfig& got, std::size_t& kept) {
    if (reply.size() < 2 || reply[0] != 'A' || reply[1] != 'P') return false;
    auto& m = got.image;
    m[0] = kMarker;
    m[1] = message_type::kImage;
    m[2] = 'A';
    m[3] = 'P';
    kept = std::min(reply.size() - 2, kImageSize - 5);
    std::copy_n(reply.begin() + 2, kept, m.begin() + 4);
    m[4 + kept] = kMarker;
    return true;
}

constexpr int16 kShort = -1;   // the continuation byte of the last hop has not come
constexpr int16 kBroken = -2;  // a 0xFF before it, which would end the image early

// The hops of a laid-out reply, or kShort or kBroken.
int16 whole_hops(const DeviceConfig& got, std::size_t kept) {
    int16 hops = announced_hops(got, got.device_type() == DeviceType::kJex, static_cast<int>(3 + kept));
    std::size_t before = hops < 0 ? 4 + kept : cont_byte(hops);
    for (std::size_t i = 4; i < before; ++i)
        if (got.image[i] == kMarker) return kBroken;
    return hops;
}

}  // namespace

bool parse_config_reply(std::span<const byte> reply, DeviceConfig& c) {
    // The reply goes into a copy: the record changes only for a reply that is whole.
    DeviceConfig got = c;
    std::size_t kept = 0;
    if (!lay_out(reply, got, kept) || whole_hops(got, kept) < 0) return false;
    settle_path(got, max_hops(got.device_type()));
    c = got;
    return true;
}

bool config_reply_short(std::span<const byte> reply) {
    if (reply.size() < 2) return reply.empty() || reply[0] == 'A';
    DeviceConfig got;
    std::size_t kept = 0;
    return lay_out(reply, got, kept) && whole_hops(got, kept) == kShort;
}

}  // namespace zuv
