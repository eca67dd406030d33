#pragma once
// Code page 437, the character set of the PC text screen, and its Unicode equivalents.
// Every one of the 256 bytes has a glyph, so a byte shown through this table can never
// reach a terminal as a control code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of the glyph of a code page 437 byte.
char32_t cp437_to_unicode(std::uint8_t byte);

// The code page 437 byte for a code point, when the code page has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp);

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void append_utf8(std::string& out, char32_t cp);

// The code point of the UTF-8 sequence at in[*i], with *i moved past it; nullopt, *i
// unmoved, where the bytes there are no UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included). *cut, where given, tells whether `in` ends inside the sequence, so
// that more bytes could still make it whole.
std::optional<char32_t> next_code_point(std::string_view in, std::size_t* i, bool* cut = nullptr);

// A plain ASCII stand-in for a glyph, for terminals without UTF-8.
char cp437_to_ascii(std::uint8_t byte);

}  // namespace platform
