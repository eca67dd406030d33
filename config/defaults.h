#pragma once
// What each parameter takes when its command is given no argument, per device type. MODE
// resets the parameters whose meaning differs between the types to the new type's values.
#include <array>

#include "config/config.h"

namespace zuv {

struct TypeDefaults {
    int16 beacon;
    int16 morse;
    int16 dtime0;
    int16 posit;
    int16 auto1;
    int16 quiet1;
    int16 tele;
    int16 txsync;  // what TXD 21 gives
    int16 txdp;    // what TXDP 10 gives
    const char* filter;
};

// Indexed by device type.
inline constexpr std::array<TypeDefaults, 2> kTypeDefaults = {{
    // beacon morse dtime0 posit auto1 quiet1 tele txsync txdp filter
    {0, 0, 1, 60, 4, 2, 60, 32, 15, "GPRMC"},  // ZUV module
    {0, 0, 1, 60, 4, 2, 10, 32, 15, "GPRMC"},  // JEX encoder
}};

constexpr const TypeDefaults& type_defaults(DeviceType type) {
    return kTypeDefaults[type == DeviceType::kJex ? 1 : 0];
}

}  // namespace zuv
