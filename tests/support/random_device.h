#pragma once
// Random device EEPROMs for property tests: every field any byte but the marker, values no
// command makes among them, and the fresh unit such a device is cloned onto.
#include <random>
#include <string>

#include "config/config.h"
#include "link/framing.h"
#include "sim/device.h"

namespace testing_support {

// A byte as a device may hold it: often a letter or digit, else anything but the marker.
inline zuv::byte any_byte(std::mt19937& rng) {
    static constexpr char kPlain[] = "ABCKNOWXYZ0123456789-/\\ ";
    if (rng() % 2) return static_cast<zuv::byte>(kPlain[rng() % (sizeof kPlain - 1)]);
    return static_cast<zuv::byte>(rng() % 0xFF);
}

inline std::string any_text(std::mt19937& rng) {
    std::string t(rng() % 193, ' ');
    for (char& c : t) c = static_cast<char>(rng() % 8 == 0 ? 0xFF : any_byte(rng));
    return t;
}

// An EEPROM the console reads whole, with values no command makes among them: any byte
// in every field, a path of up to 8 hops, texts of up to 192 bytes.
inline sim::Eeprom random_eeprom(std::mt19937& rng) {
    sim::Eeprom e;
    e.image = {zuv::kMarker, zuv::message_type::kImage, 'A', 'P'};
    while (e.image.size() < static_cast<std::size_t>(zuv::img::kPathCont))
        e.image.push_back(any_byte(rng));
    int hops = static_cast<int>(rng() % 9);
    for (int k = 0; k <= hops; ++k) {
        if (k > 0)
            for (int i = 0; i < zuv::img::kCont; ++i) e.image.push_back(any_byte(rng));
        e.image.push_back(k < hops ? static_cast<zuv::byte>(1 + rng() % 0xFE) : 0);
    }
    e.image.push_back(zuv::kMarker);
    e.beacon = any_text(rng);
    e.morse = any_text(rng);
    return e;
}

// A unit of the same type that has never been written. What no line of the type sets
// (AUTO, QUIET, TXDP and the channel bit on the ZUV module) it holds as the first does.
inline sim::Eeprom fresh_beside(const sim::Eeprom& held, bool jex) {
    sim::Eeprom e = sim::default_eeprom(jex ? sim::Type::kJex : sim::Type::kZuv);
    if (jex) return e;
    for (int pos : {zuv::img::kAuto, zuv::img::kQuiet, zuv::img::kTxdp})
        e.image[static_cast<std::size_t>(pos)] = held.image[static_cast<std::size_t>(pos)];
    e.image[zuv::img::kFlags] =
        static_cast<zuv::byte>((e.image[zuv::img::kFlags] & ~zuv::kFlagTwoChannels) |
                               (held.image[zuv::img::kFlags] & zuv::kFlagTwoChannels));
    return e;
}

}  // namespace testing_support
