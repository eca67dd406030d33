#pragma once
// The console in a Windows console window (terminal.cpp), and the parts of it that touch no
// console: the screen model's cells as CHAR_INFO, the rectangles of a redraw, and keys from
// KEY_EVENT_RECORDs.
#include <windows.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/screen_model.h"

namespace platform::win {

// The console over an input handle and a screen buffer of a console; nullptr, with the reason
// in *why, when either is no console. Destroying it gives both back as they were found.
std::unique_ptr<Console> open_console(HANDLE in, HANDLE out, std::string* why);

using Cells = std::array<Cell, ScreenModel::kCols * ScreenModel::kRows>;

// The PC colours are the console's own, bit for bit; the blink bit, which the console
// cannot show, becomes the bright background, so that a blinking mark still stands out.
WORD console_attr(std::uint8_t pc_attr);
// A cell as the console shows it: the glyph of its code page 437 byte.
CHAR_INFO console_cell(const Cell& cell);

// Where two screens differ, rows and columns from 0, both ends inside.
struct Rect {
    int top, left, bottom, right;
    bool operator==(const Rect&) const = default;
};
// The rectangles that bring `shown` to `want`: on each row that differs, the span from its
// first to its last differing cell, with rows next to each other that share a span taken
// together. Returns how many it put in out; none when the screens are the same.
std::size_t changed_rects(const Cells& shown, const Cells& want,
                          std::array<Rect, ScreenModel::kRows>& out);

constexpr int kCtrlC = 0x03;

// The key of a console key event (keys.h: a code page 437 byte, or an editing key above 255)
// and how many times it came; count 0 when the event gives the console no key.
struct KeyPress {
    int key = 0;
    int count = 0;
};
KeyPress key_of(const KEY_EVENT_RECORD& event);

}  // namespace platform::win
