#include "platform/renderer.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour index to ANSI colour index.
constexpr std::array<int, 16> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::string cap(const char* name) {
    char* s = tigetstr(name);
    // terminfo answers (char*)-1 for a name that is no string capability
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

// tputs hands its bytes to a plain function; this is where they go.
std::string* g_sink = nullptr;

int to_sink(int ch) {
    g_sink->push_back(static_cast<char>(ch));
    return ch;
}

// A capability as the terminal must get it: through tputs, which takes out the "$<n>" padding
// marks (sending pad characters only where the terminal needs them).
void put(std::string& out, const std::string& str) {
    if (str.empty()) return;
    g_sink = &out;
    tputs(str.c_str(), 1, to_sink);
    g_sink = nullptr;
}

std::string param(const std::string& fmt, int a, int b = 0) {
    if (fmt.empty()) return {};
    char* s = tiparm(fmt.c_str(), a, b);
    std::string out;
    if (s) put(out, s);
    return out;
}

bool is_blank_row(const ScreenModel& model, int row) {
    for (int col = 1; col <= ScreenModel::kCols; ++col)
        if (model.cell(col, row).ch != ' ') return false;
    return true;
}

}  // namespace

std::optional<TermCaps> TermCaps::load(const char* term) {
    int err = 0;
    TERMINAL* before = cur_term;
    if (setupterm(term, 1, &err) != OK) return std::nullopt;
    // The strings are copied below; a description loaded before is no longer needed.
    if (before && before != cur_term) del_curterm(before);
    TermCaps c;
    c.cup = cap("cup");
    if (c.cup.empty()) return std::nullopt;
    c.sgr0 = cap("sgr0");
    c.setaf = cap("setaf");
    c.setab = cap("setab");
    c.blink = cap("blink");
    c.bold = cap("bold");
    c.clear = cap("clear");
    c.civis = cap("civis");
    c.cnorm = cap("cnorm");
    c.el = cap("el");
    c.colors = tigetnum("colors");
    c.auto_margin = tigetflag("am") > 0;
    c.eat_newline = tigetflag("xenl") > 0;
    return c;
}

std::string TermCaps::move(int row, int col) const {
    return param(cup, row - 1, col - 1);
}

std::string TermCaps::attr(std::uint8_t pc_attr) const {
    int fg = kPcToAnsi[pc_attr & 0x0F];
    int bg = kPcToAnsi[(pc_attr >> 4) & 0x07];
    std::string out;
    put(out, sgr0);
    if (fg >= 8 && colors < 16) {
        put(out, bold);
        fg -= 8;
    }
    out += param(setaf, fg);
    out += param(setab, bg);
    if (pc_attr & 0x80) put(out, blink);
    return out;
}

void Renderer::set_attr(std::string& out, std::uint8_t attr) {
    if (term_attr_ == attr) return;
    out += caps_.attr(attr);
    term_attr_ = attr;
}

void Renderer::move_to(std::string& out, int row, int col) {
    if (term_row_ == row && term_col_ == col) return;
    out += caps_.move(row, col);
    term_row_ = row;
    term_col_ = col;
}

void Renderer::put_cell(std::string& out, const Cell& c) {
    set_attr(out, c.attr);
    if (utf8_)
        append_utf8(out, cp437_to_unicode(c.ch));
    else
        out += cp437_to_ascii(c.ch);
    // After the last column the terminal's cursor is in a state of its own; move explicitly.
    if (++term_col_ > ScreenModel::kCols) term_row_ = term_col_ = 0;
}

int window_top(const ScreenModel& model, int rows) {
    if (rows >= ScreenModel::kRows) return 1;
    int bottom = ScreenModel::kRows;
    while (bottom > model.row() && is_blank_row(model, bottom)) --bottom;
    return std::min(model.row(), std::max(1, bottom - rows + 1));
}

std::string Renderer::frame(const ScreenModel& model, int rows) {
    rows = std::min(rows, ScreenModel::kRows);
    if (rows != rows_) known_ = false;
    rows_ = rows;
    top_ = window_top(model, rows);
    std::string out;
    if (!known_) {
        put(out, caps_.sgr0);
        put(out, caps_.clear);
        term_attr_.reset();
        term_row_ = term_col_ = 0;
    }
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= ScreenModel::kCols; ++col) {
            const Cell& c = model.cell(col, row + top_ - 1);
            Cell& s = shown_[(row - 1) * ScreenModel::kCols + (col - 1)];
            if (known_ && s == c) continue;
            // A terminal without the eat-newline glitch scrolls after the bottom-right cell.
            bool last = row == rows && col == ScreenModel::kCols;
            if (last && caps_.auto_margin && !caps_.eat_newline) continue;
            move_to(out, row, col);
            put_cell(out, c);
            s = c;
        }
    }
    known_ = true;
    move_to(out, model.row() - top_ + 1, model.col());
    return out;
}

std::string Renderer::too_small(int cols, int rows) {
    known_ = false;
    char text[120];
    std::snprintf(text, sizeof text,
                  "zuvcfg needs a terminal of at least %dx%d; this one is %dx%d.",
                  ScreenModel::kCols, kMinRows, cols, rows);
    std::string out;
    put(out, caps_.sgr0);
    put(out, caps_.clear);
    return out + text;
}

std::string Renderer::leave(const ScreenModel& model) {
    std::string out;
    put(out, caps_.sgr0);
    put(out, caps_.cnorm);
    term_attr_.reset();
    int row = model.row() - top_ + 1;
    if (model.col() > 1) ++row;
    if (row <= rows_) {
        out += caps_.move(row, 1);
    } else {
        out += caps_.move(rows_, 1);
        out += "\r\n";
    }
    term_row_ = term_col_ = 0;
    return out;
}

}  // namespace platform
