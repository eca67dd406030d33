#pragma once
// The word sizes of the device and its link, below every folder that names them: int in this
// program is a 16-bit signed integer (int16); image and line bytes are unsigned.
#include <cstdint>

namespace zuv {

using int16 = std::int16_t;
using byte = std::uint8_t;

}  // namespace zuv
