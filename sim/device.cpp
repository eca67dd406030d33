/*
 * Plays the device end of the serial line in memory. Bytes enter through feed, which gathers them
 * in pending_ until they make a whole frame or the line has been idle; the caller hands each
 * returned frame to answer, which updates the EEPROM and command mode and builds the reply.
 * Messages that store something set dirty_, which tells the caller to save. Faults act in answer
 * alone, so framing is the same under each of them. The text functions turn the EEPROM into lines
 * of hex and back.
 */
#include "sim/device.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>

#include "config/config.h"
#include "config/settings.h"
#include "link/framing.h"

namespace sim {
namespace {

using zuv::kMarker;
namespace img = zuv::img;
namespace message_type = zuv::message_type;

// The console's default image, from its start byte through its end marker.
Bytes default_image() {
    // The search starts past byte 0 because an image opens with the same marker value that ends
    // it.
    auto end = std::find(zuv::kDefaultImage.begin() + 1, zuv::kDefaultImage.end(), kMarker);
    return Bytes(zuv::kDefaultImage.begin(), end + 1);
}

std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    // unsigned char keeps 0xFF from widening to a negative int, which %X would format as FFFFFFFF.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out;
}

std::optional<std::string> unhex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(s.c_str() + i, "%2X", &v) != 1) return std::nullopt;
        out += static_cast<char>(v);
    }
    return out;
}

// A frame ends with its checksum and "**"; the checksum decides where, since a text may
// hold "**" itself. The shortest is start byte, type, checksum and "**".
bool frame_complete(const Bytes& p) {
    constexpr std::size_t kShortest = 5;
    if (p.size() < kShortest || p[p.size() - 1] != '*' || p[p.size() - 2] != '*') return false;
    unsigned sum = 0;
    // The start byte and "**" stay out of the sum: a lone type 0x52 needs checksum 0xAE, since
    // 0x52 + 0xAE = 0x100.
    for (std::size_t i = 1; i + 2 < p.size(); ++i) sum += p[i];
    return (sum & 0xFF) == 0;
}

}  // namespace

Eeprom default_eeprom(Type type) {
    Eeprom e;
    e.image = default_image();
    if (type == Type::kZuv) {
        e.image[img::kFlags] &= static_cast<std::uint8_t>(~zuv::kFlagJex);
        // what MODE gives the console's default on the ZUV module
        e.image[img::kTele] = static_cast<std::uint8_t>(
            zuv::preset_of(*zuv::find_setting(zuv::kCmdTELE), zuv::DeviceType::kZuv));
    }
    return e;
}

std::string to_text(const Eeprom& e) {
    std::string image(e.image.begin(), e.image.end());
    return "image " + hex(image) + "\nbeacon " + hex(e.beacon) + "\nmorse " + hex(e.morse) + "\n";
}

// Keys may come in any order and a repeated one replaces the earlier value; an unknown key is
// ignored, though its value must still be valid hex.
std::optional<Eeprom> from_text(const std::string& text) {
    std::istringstream in(text);
    std::string key, value;
    Eeprom e;
    bool have_image = false;
    while (in >> key) {
        std::getline(in, value);
        // in >> key stops before the space, so the rest of the line still begins with it; an empty
        // text leaves nothing after it and reads back as empty.
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        auto bytes = unhex(value);
        if (!bytes) return std::nullopt;
        if (key == "image") {
            e.image.assign(bytes->begin(), bytes->end());
            have_image = e.image.size() >= 5;
        } else if (key == "beacon") {
            e.beacon = *bytes;
        } else if (key == "morse") {
            e.morse = *bytes;
        }
    }
    if (!have_image) return std::nullopt;
    return e;
}

std::vector<Frame> Device::feed(std::uint8_t b, long long t_us) {
    constexpr long long kGapUs = 50000;  // the console leaves at least 100 ms between frames
    std::vector<Frame> out;
    // With no timer here, a break shows only when the next byte arrives. The old bytes go out
    // before that byte is stored, so it can start a new frame, and one call returns at most one
    // frame.
    if (!pending_.empty() && (t_us - last_us_ > kGapUs || pending_.size() > 400)) {
        Frame bad;
        bad.bytes = std::exchange(pending_, {});
        bad.name = "broken frame";
        out.push_back(std::move(bad));
    }
    last_us_ = t_us;
    if (pending_.empty() && b != kMarker && b != '$') return out;  // line noise
    pending_.push_back(b);
    if (frame_complete(pending_)) {
        Frame f;
        f.bytes = std::exchange(pending_, {});
        f.name = zuv::message_name(f.bytes);
        f.checksum_ok = true;
        out.push_back(std::move(f));
    }
    return out;
}

Bytes Device::config_reply() const {
    // 'A' 'P' and the image from byte 4 up to its end marker, however short the image that
    // an image message left.
    Bytes r = {'A', 'P'};
    const Bytes& image = eeprom_.image;
    for (std::size_t i = 4; i < image.size() && image[i] != kMarker; ++i) r.push_back(image[i]);
    return r;
}

Bytes Device::text_reply(const std::string& text) {
    Bytes r(text.begin(), text.end());
    r.push_back('\r');  // the one byte after the text, which the console drops
    return r;
}

Bytes Device::answer(const Frame& f, bool* burst) {
    *burst = false;
    if (!f.checksum_ok || f.bytes[0] == '$') return {};
    std::uint8_t type = f.bytes[1];
    // Drops start byte and type in front, checksum and "**" behind; the five-byte minimum in
    // frame_complete keeps the range valid, and empty at the least.
    Bytes body(f.bytes.begin() + 2, f.bytes.end() - 3);
    // Set before the silent check, so a silent device still enters command mode, though it stores
    // nothing.
    command_mode_ = type != message_type::kReset;
    if (fault_ == Fault::kSilent) return {};
    switch (type) {
        case message_type::kImage: {
            Bytes image = {kMarker, message_type::kImage};
            image.insert(image.end(), body.begin(), body.end());
            image.push_back(kMarker);
            eeprom_.image = image;
            dirty_ = true;
            return {};
        }
        case message_type::kBeaconText:
            eeprom_.beacon.assign(body.begin(), body.end());
            dirty_ = true;
            return {};
        case message_type::kMorseText:
            eeprom_.morse.assign(body.begin(), body.end());
            dirty_ = true;
            return {};
        case message_type::kRead: {
            // reads_ counts only while this fault is on, because && skips the increment otherwise;
            // the first read goes unanswered and later ones get the normal reply.
            if (fault_ == Fault::kAnswerSecond && reads_++ == 0) return {};
            Bytes r = config_reply();
            if (fault_ == Fault::kGarbage) {
                // Wraps modulo 256: 'P' is 80, and 80 * 7 + 3 = 563 leaves 51.
                for (auto& c : r) c = static_cast<std::uint8_t>(c * 7 + 3);
                r[0] = 'Z';
            } else if (fault_ == Fault::kTruncated) {
                r.resize(r.size() / 2);
            } else if (fault_ == Fault::kOversize) {
                for (int i = 0; i < 300; ++i) r.push_back(static_cast<std::uint8_t>(i));
                *burst = true;
            }
            return r;
        }
        case message_type::kBeaconRequest:
            return text_reply(eeprom_.beacon);
        case message_type::kMorseRequest:
            return text_reply(eeprom_.morse);
        case message_type::kInit:
            eeprom_ = default_eeprom(Type::kJex);
            dirty_ = true;
            return {};
        default:
            return {};
    }
}

std::string Device::chatter_line() const {
    return "NOCALL>APZUV:!3859.11N/07629.12W>031/270\r\n";
}

}  // namespace sim
