/*
 * Turns one address entry of the image into readable text such as "NOCALL-7".
 */
#include "config/path.h"

#include <string_view>

namespace zuv {

std::string call_sign(const DeviceConfig& c, int k, CallEnd end) {
    auto base = static_cast<std::size_t>(img::entry(k));
    std::string_view call(reinterpret_cast<const char*>(&c.image[base]), img::kCallLen);
    // With no blank, find gives npos and all six bytes stay; with nothing but blanks, npos + 1
    // wraps to 0 and the call is empty.
    std::size_t n = end == CallEnd::kFirstBlank ? call.find(' ') : call.find_last_not_of(' ') + 1;
    std::string s(call.substr(0, n));
    if (byte ssid = c.image[base + img::kSsid]; ssid != 0) {
        s += '-';
        s += std::to_string(ssid);
    }
    return s;
}

}  // namespace zuv
