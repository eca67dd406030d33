/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8, with a plain ASCII fallback
 * for glyphs. Two constant tables hold the low and high glyphs: cp437_to_unicode indexes them,
 * unicode_to_cp437 searches the high one, and cp437_to_ascii chooses by the code point that
 * cp437_to_unicode gives. next_code_point decodes one UTF-8 sequence at a position the caller
 * holds, and append_utf8 encodes one code point. No state is kept between calls.
 */
#include "platform/cp437.h"

#include <array>

namespace platform {
namespace {

// Glyphs of the bytes 0x00-0x1F, then 0x7F, then 0x80-0xFF; 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte == 0x7F) return 0x2302;
    if (byte < 0x80) return byte;
    return kHigh[byte - 0x80];
}

// A code point's place in kHigh gives its byte: U+00E9 stands at index 2, so it becomes 0x82.
// U+2302, the glyph of 0x7F, is in neither range and gives nullopt.
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
    for (int b = 0x80; b < 0x100; ++b)
        if (kHigh[b - 0x80] == cp) return static_cast<std::uint8_t>(b);
    // The low glyphs stand for control codes when typed, so only the printable
    // high half and ASCII are taken from the keyboard.
    return std::nullopt;
}

// Writes at most three bytes, so cp must be below 0x10000, as every value in the glyph tables is.
// U+2592 becomes E2 96 92.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The bits a lead byte gives and how many continuation bytes follow it; false for a byte
// that starts no sequence.
bool lead(std::uint8_t b, char32_t* cp, std::size_t* more) {
    if (b < 0x80) {
        *cp = b, *more = 0;
    } else if ((b & 0xE0) == 0xC0) {
        *cp = b & 0x1F, *more = 1;
    } else if ((b & 0xF0) == 0xE0) {
        *cp = b & 0x0F, *more = 2;
    } else if ((b & 0xF8) == 0xF0) {
        *cp = b & 0x07, *more = 3;
    } else {
        // Reached by a stray continuation byte (0x80-0xBF) and by 0xF8-0xFF.
        return false;
    }
    return true;
}

// A Unicode scalar value in the shortest form of its length.
bool well_formed(char32_t cp, std::size_t more) {
    // Indexed by the number of continuation bytes. C0 80 decodes to 0 with one such byte, below
    // 0x80, and is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[more]) return false;
    return (cp < 0xD800 || cp > 0xDFFF) && cp <= 0x10FFFF;
}

}  // namespace

// Moves *i past the sequence only on success; on nullopt it stays, so the caller must step on
// itself or add input. *cut is true only when the input ends inside a sequence whose bytes so far
// fit, which tells an unfinished character from a malformed one.
std::optional<char32_t> next_code_point(std::string_view in, std::size_t* i, bool* cut) {
    if (cut) *cut = false;
    char32_t cp = 0;
    std::size_t more = 0;
    if (*i >= in.size() || !lead(static_cast<std::uint8_t>(in[*i]), &cp, &more))
        return std::nullopt;
    for (std::size_t k = 1; k <= more; ++k) {
        if (*i + k >= in.size()) {
            if (cut) *cut = true;
            return std::nullopt;
        }
        auto next = static_cast<std::uint8_t>(in[*i + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (!well_formed(cp, more)) return std::nullopt;
    *i += more + 1;
    return cp;
}

char cp437_to_ascii(std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    switch (cp437_to_unicode(byte)) {
        case 0x2500:
        case 0x2550:
            return '-';
        case 0x2502:
        case 0x2551:
            return '|';
        case 0x25BA:
        case 0x2265:
            return '>';
        case 0x25C4:
        case 0x2264:
            return '<';
        case 0x0020:
        case 0x00A0:
            return ' ';
        default:
            break;
    }
    // The straight lines in this range, such as 0xC4 and 0xBA, have already returned from the
    // switch.
    if (byte >= 0xB3 && byte <= 0xDA) return '+';  // the other box-drawing corners and tees
    return '?';
}

}  // namespace platform
