#include "config/path.h"

#include <string_view>

namespace zuv {

std::string call_sign(const config& c, int k, CallEnd end) {
    auto base = static_cast<std::size_t>(img::entry(k));
    std::string_view call(reinterpret_cast<const char*>(&c.cmsg[base]), img::kCallLen);
    std::size_t n = end == CallEnd::kFirstBlank ? call.find(' ') : call.find_last_not_of(' ') + 1;
    std::string s(call.substr(0, n));
    if (byte ssid = c.cmsg[base + img::kSsid]; ssid != 0) {
        s += '-';
        s += std::to_string(ssid);
    }
    return s;
}

int path_length(const config& c, int max) {
    if (c.cmsg[img::kPathCont] == 0) return 0;
    int k = 1;
    while (k < max && c.cmsg[static_cast<std::size_t>(img::entry(k) + img::kCont)] != 0) ++k;
    return k;
}

}  // namespace zuv
