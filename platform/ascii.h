#pragma once
// Upper case as the device knows it: a to z become A to Z and every other byte stays, on
// every system and in every locale.
#include <string>

namespace platform {

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

}  // namespace platform
