#include "platform/renderer.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

std::string sent(const std::string& str) {
    std::string out;
    put(out, str);
    return out;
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

// The cheapest of the strings offered.
class Cheapest {
  public:
    void offer(std::string s) {
        if (!best_ || s.size() < best_->size()) best_ = std::move(s);
    }
    std::optional<std::string> take() { return std::move(best_); }

  private:
    std::optional<std::string> best_;
};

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
    c.cr = cap("cr");
    c.home = cap("home");
    c.hpa = cap("hpa");
    c.vpa = cap("vpa");
    c.cuf = cap("cuf");
    c.cuf1 = cap("cuf1");
    c.cub = cap("cub");
    c.cub1 = cap("cub1");
    c.cud = cap("cud");
    c.cud1 = cap("cud1");
    c.cuu = cap("cuu");
    c.cuu1 = cap("cuu1");
    c.ech = cap("ech");
    c.rep = cap("rep");
    c.il = cap("il");
    c.il1 = cap("il1");
    c.dl = cap("dl");
    c.dl1 = cap("dl1");
    c.colors = tigetnum("colors");
    c.auto_margin = tigetflag("am") > 0;
    c.eat_newline = tigetflag("xenl") > 0;
    c.bce = tigetflag("bce") > 0;
    return c;
}

std::string TermCaps::move(int row, int col) const {
    return param(cup, row - 1, col - 1);
}

Pen TermCaps::pen(std::uint8_t pc_attr) const {
    int fg = kPcToAnsi[pc_attr & 0x0F];
    int bg = kPcToAnsi[(pc_attr >> 4) & 0x07];
    Pen p;
    if (fg >= 8 && colors < 16) {
        p.bold = !bold.empty();
        fg -= 8;
    }
    if (!setaf.empty()) p.fg = static_cast<std::int8_t>(fg);
    if (!setab.empty()) p.bg = static_cast<std::int8_t>(bg);
    p.blink = (pc_attr & 0x80) && !blink.empty();
    return p;
}

std::string TermCaps::attr(std::uint8_t pc_attr) const {
    return change(std::nullopt, pen(pc_attr));
}

std::string TermCaps::change(std::optional<Pen> from, Pen to) const {
    if (from && *from == to) return {};
    // Bold, blink and a colour of the terminal's own come back only through sgr0.
    bool reset = !from || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                 (from->fg >= 0 && to.fg < 0) || (from->bg >= 0 && to.bg < 0);
    Pen now = reset ? Pen{} : *from;
    std::string out;
    if (reset) put(out, sgr0);
    if (to.bold && !now.bold) put(out, bold);
    if (to.fg >= 0 && to.fg != now.fg) out += param(setaf, to.fg);
    if (to.bg >= 0 && to.bg != now.bg) out += param(setab, to.bg);
    if (to.blink && !now.blink) put(out, blink);
    return out;
}

int window_top(const ScreenModel& model, int rows) {
    if (rows >= ScreenModel::kRows) return 1;
    int bottom = ScreenModel::kRows;
    while (bottom > model.row() && is_blank_row(model, bottom)) --bottom;
    return std::min(model.row(), std::max(1, bottom - rows + 1));
}

Renderer::Renderer(TermCaps caps, bool utf8) : caps_(std::move(caps)), utf8_(utf8) {
    for (int i = 0; i < 256; ++i) {
        auto ch = static_cast<std::uint8_t>(i);
        looks_[ch] = look_of(caps_.pen(ch));
        if (utf8_)
            append_utf8(glyphs_[ch], cp437_to_unicode(ch));
        else
            glyphs_[ch] = std::string(1, cp437_to_ascii(ch));
    }
    go_.cr = sent(caps_.cr);
    go_.home = sent(caps_.home);
    go_.cuf1 = sent(caps_.cuf1);
    go_.cub1 = sent(caps_.cub1);
    go_.cud1 = sent(caps_.cud1);
    go_.cuu1 = sent(caps_.cuu1);
    go_.el = sent(caps_.el);
    for (int i = 1; i <= ScreenModel::kCols; ++i) {
        go_.hpa[i] = param(caps_.hpa, i - 1);
        go_.cuf[i] = param(caps_.cuf, i);
        go_.cub[i] = param(caps_.cub, i);
    }
    for (int i = 1; i <= ScreenModel::kRows; ++i) {
        go_.vpa[i] = param(caps_.vpa, i - 1);
        go_.cud[i] = param(caps_.cud, i);
        go_.cuu[i] = param(caps_.cuu, i);
    }
}

std::uint16_t Renderer::look_of(Pen p) {
    if (pens_.empty()) pens_.push_back(Pen{});  // look 0: not known
    for (std::size_t i = 1; i < pens_.size(); ++i)
        if (pens_[i] == p) return static_cast<std::uint16_t>(i);
    pens_.push_back(p);
    return static_cast<std::uint16_t>(pens_.size() - 1);
}

bool Renderer::erasable(Pen p) const {
    // An erased cell takes the background colour, never bold or blink; without background
    // colour erase it takes the terminal's own colours.
    if (p.bold || p.blink) return false;
    return caps_.bce || (p.fg < 0 && p.bg < 0);
}

bool Renderer::repeatable(std::uint8_t ch) const {
    const std::string& g = glyphs_[ch];
    return !caps_.rep.empty() && g.size() == 1 && g[0] >= 0x20 && g[0] < 0x7F;
}

bool Renderer::skipped(int row, int col) const {
    // A terminal without the eat-newline glitch scrolls after the bottom-right cell.
    return row == rows_ && col == ScreenModel::kCols && caps_.auto_margin && !caps_.eat_newline;
}

// The first column of the row's end that is blank in one pen an erase gives; past the row
// when there is none.
int Renderer::blank_tail(const ScreenModel& model, int row) const {
    int col = ScreenModel::kCols + 1;
    if (go_.el.empty()) return col;
    Shown blank = want(model_cell(model, row, ScreenModel::kCols));
    if (blank.ch != ' ' || !erasable(pen(blank))) return col;
    while (col > 1 && want(model_cell(model, row, col - 1)) == blank) --col;
    return col;
}

void Renderer::set_pen(std::string& out, Pen pen) {
    if (pen_ == pen) return;
    out += caps_.change(pen_, pen);
    pen_ = pen;
}

void Renderer::start_over(std::string& out, const ScreenModel& model) {
    synced_.fill(false);
    pen_.reset();
    term_row_ = term_col_ = 0;
    if (caps_.clear.empty()) {
        shown_.fill(Shown{});
        return;
    }
    // Cleared in the pen of most blanks, so that they need not be sent.
    Shown fill = fill_blank(model);
    set_pen(out, pen(fill));
    put(out, caps_.clear);
    shown_.fill(fill);
    term_row_ = term_col_ = 1;
}

// The blank an erase gives in the pen of most of the model's blanks, where one can.
Renderer::Shown Renderer::fill_blank(const ScreenModel& model) {
    std::array<int, 256> blanks{};
    for (int row = 1; row <= rows_; ++row)
        for (int col = 1; col <= ScreenModel::kCols; ++col) {
            const Cell& c = model_cell(model, row, col);
            if (c.ch == ' ' && erasable(pens_[looks_[c.attr]])) ++blanks[c.attr];
        }
    auto most = std::max_element(blanks.begin(), blanks.end());
    return Shown{
        ' ', *most > 0 ? looks_[static_cast<std::size_t>(most - blanks.begin())] : look_of(Pen{})};
}

std::string Renderer::frame(const ScreenModel& model, int rows, int cols) {
    below_ = rows > ScreenModel::kRows;
    if ((cols > ScreenModel::kCols) != right_) known_ = false;
    right_ = cols > ScreenModel::kCols;
    rows = std::min(rows, ScreenModel::kRows);
    if (rows != rows_) known_ = false;
    rows_ = rows;
    top_ = window_top(model, rows);
    std::string out;
    std::optional<Shift> shift;
    if (!known_)
        start_over(out, model);
    else
        shift = row_shift(model);
    known_ = true;
    if (!shift) {
        draw_all(out, model);
        return out;
    }
    // Drawn both ways; the rows moved only where that comes out shorter.
    State before = state();
    draw_all(out, model);
    State drawn = state();
    restore(before);
    std::string moved;
    shift_rows(moved, *shift, fill_blank(model));
    draw_all(moved, model);
    if (moved.size() < out.size()) return moved;
    restore(drawn);
    return out;
}

void Renderer::draw_all(std::string& out, const ScreenModel& model) {
    for (int row = 1; row <= rows_; ++row) draw_row(out, model, row);
    move_to(out, model.row() - top_ + 1, model.col());
}

void Renderer::restore(const State& s) {
    shown_ = s.shown;
    drawn_ = s.drawn;
    synced_ = s.synced;
    pen_ = s.pen;
    term_row_ = s.row;
    term_col_ = s.col;
}

Renderer::RowKey Renderer::row_key(std::span<const Shown> cells) {
    RowKey h = 14695981039346656037ULL;  // FNV-1a
    for (const Shown& c : cells)
        h = (h ^ (c.ch | static_cast<RowKey>(c.look) << 8)) * 1099511628211ULL;
    return h;
}

// Rows as keys, so that rows compare cheaply: what the terminal shows, what the model
// holds, and a blank row of the fill.
struct Renderer::RowKeys {
    std::array<RowKey, ScreenModel::kRows + 1> have{}, want{};  // by row from 1
    RowKey fill = 0;
};

Renderer::RowKeys Renderer::row_keys(const ScreenModel& model) {
    RowKeys k;
    std::array<Shown, ScreenModel::kCols> cells{};
    for (int row = 1; row <= rows_; ++row) {
        for (int col = 1; col <= ScreenModel::kCols; ++col)
            cells[static_cast<std::size_t>(col - 1)] = want(model_cell(model, row, col));
        k.want[static_cast<std::size_t>(row)] = row_key(cells);
        k.have[static_cast<std::size_t>(row)] =
            row_key(std::span(&shown(row, 1), ScreenModel::kCols));
    }
    cells.fill(fill_blank(model));
    k.fill = row_key(cells);
    return k;
}

// How many more rows show what the model holds after s than before; below zero where s
// would push a row with something on it below the window of a larger terminal.
int Renderer::gain(const RowKeys& k, Shift s) const {
    auto at = [](const auto& keys, int row) { return keys[static_cast<std::size_t>(row)]; };
    for (int row = rows_ - s.by + 1; below_ && s.by > 0 && row <= rows_; ++row)
        if (at(k.have, row) != k.fill) return -1;
    // What a row shows after s; nullopt where nothing known comes in from below.
    auto after = [&](int row) -> std::optional<RowKey> {
        if (row < s.at) return at(k.have, row);
        if (s.by > 0) return row < s.at + s.by ? k.fill : at(k.have, row - s.by);
        if (row <= rows_ + s.by) return at(k.have, row - s.by);
        return below_ ? std::nullopt : std::optional<RowKey>(k.fill);
    };
    int gain = 0;
    for (int row = s.at; row <= rows_; ++row)
        gain += (after(row) == at(k.want, row)) - (at(k.have, row) == at(k.want, row));
    return gain;
}

// The rows that differ from what was drawn last; a key typed changes one.
int Renderer::rows_changed(const ScreenModel& model) const {
    int n = 0;
    for (int row = 1; row <= rows_; ++row) {
        const Cell* cells = &model_cell(model, row, 1);
        n += !synced_[static_cast<std::size_t>(row - 1)] ||
             !std::equal(cells, cells + ScreenModel::kCols,
                         &drawn_[static_cast<std::size_t>((row - 1) * ScreenModel::kCols)]);
    }
    return n;
}

// The one line operation after which most rows show what the model holds, when it puts at
// least two more rows in place; the frame then tells whether it is also shorter.
std::optional<Renderer::Shift> Renderer::row_shift(const ScreenModel& model) {
    bool insert = !caps_.il.empty() || !caps_.il1.empty();
    bool remove = !caps_.dl.empty() || !caps_.dl1.empty();
    if ((!insert && !remove) || rows_changed(model) < 2) return std::nullopt;
    RowKeys keys = row_keys(model);
    std::optional<Shift> best;
    int best_gain = 1;
    for (int by = -kMaxShift; by <= kMaxShift; ++by) {
        if (by == 0 || (by > 0 && !insert) || (by < 0 && !remove)) continue;
        for (int top = 1; top + std::abs(by) <= rows_; ++top) {
            int g = gain(keys, Shift{top, by});
            if (g <= best_gain) continue;
            best_gain = g;
            best = Shift{top, by};
        }
    }
    return best;
}

// Inserts or deletes the lines of s, the new ones blank in fill; what the terminal shows moves
// with them. The cursor's column is not known after it.
void Renderer::shift_rows(std::string& out, Shift s, Shown fill) {
    // Any column of the row will do: a row address alone keeps the column.
    std::string there = motion(s.at, 1);
    bool keep_col = term_row_ >= 1 && term_col_ >= 1 && term_col_ <= ScreenModel::kCols &&
                    !go_.vpa[s.at].empty() && go_.vpa[s.at].size() < there.size();
    out += keep_col ? go_.vpa[s.at] : there;
    term_row_ = s.at;
    set_pen(out, pen(fill));
    int n = std::abs(s.by);
    const std::string& one = s.by > 0 ? caps_.il1 : caps_.dl1;
    const std::string& many = s.by > 0 ? caps_.il : caps_.dl;
    if (n > 1 && !many.empty()) {
        out += param(many, n);
    } else {
        for (int i = 0; i < n; ++i) out += one.empty() ? param(many, 1) : sent(one);
    }
    term_col_ = 0;
    constexpr int kCols = ScreenModel::kCols;
    auto move_row = [&](int to, int from) {
        std::copy_n(&shown(from, 1), kCols, &shown(to, 1));
        std::copy_n(&drawn_[static_cast<std::size_t>((from - 1) * kCols)], kCols,
                    &drawn_[static_cast<std::size_t>((to - 1) * kCols)]);
        synced_[static_cast<std::size_t>(to - 1)] = synced_[static_cast<std::size_t>(from - 1)];
    };
    auto blank_row = [&](int row, Shown cell) {
        std::fill_n(&shown(row, 1), kCols, cell);
        synced_[static_cast<std::size_t>(row - 1)] = false;
    };
    if (s.by > 0) {
        for (int row = rows_; row >= s.at + n; --row) move_row(row, row - n);
        for (int row = s.at; row < s.at + n; ++row) blank_row(row, fill);
    } else {
        for (int row = s.at; row <= rows_ - n; ++row) move_row(row, row + n);
        for (int row = rows_ - n + 1; row <= rows_; ++row) blank_row(row, below_ ? Shown{} : fill);
    }
}

void Renderer::draw_row(std::string& out, const ScreenModel& model, int row) {
    const Cell* cells = &model_cell(model, row, 1);
    Cell* drawn = &drawn_[static_cast<std::size_t>((row - 1) * ScreenModel::kCols)];
    bool& synced = synced_[static_cast<std::size_t>(row - 1)];
    if (synced && std::equal(cells, cells + ScreenModel::kCols, drawn)) return;
    std::copy(cells, cells + ScreenModel::kCols, drawn);
    synced = true;
    tail_ = 0;  // found at the first cell that differs
    int col = 1;
    while (col <= ScreenModel::kCols) {
        if (shown(row, col) == want(model_cell(model, row, col))) {
            ++col;
            continue;
        }
        if (tail_ == 0) tail_ = blank_tail(model, row);
        if (col >= tail_ && erase_tail(out, model, row, col)) return;
        if (skipped(row, col)) {
            synced = false;
            return;
        }
        col = put_run(out, model, row, col);
    }
}

// Clears from col to the end of the row in the blank's pen, where that is shorter than
// sending the blanks that differ.
bool Renderer::erase_tail(std::string& out, const ScreenModel& model, int row, int col) {
    Shown blank = want(model_cell(model, row, col));
    int differing = 0;
    for (int c = col; c <= ScreenModel::kCols; ++c) differing += !(shown(row, c) == blank);
    if (differing < static_cast<int>(go_.el.size())) return false;
    move_to(out, row, col);
    set_pen(out, pen(blank));
    out += go_.el;
    for (int c = col; c <= ScreenModel::kCols; ++c) shown(row, c) = blank;
    return true;
}

// Sends the cells from col that the model holds in one glyph and pen, as far as they differ;
// the next column to look at.
int Renderer::put_run(std::string& out, const ScreenModel& model, int row, int col) {
    Shown w = want(model_cell(model, row, col));
    bool rep = repeatable(w.ch);
    bool ech = w.ch == ' ' && erasable(pen(w)) && !caps_.ech.empty();
    int last = skipped(row, ScreenModel::kCols) ? ScreenModel::kCols - 1 : ScreenModel::kCols;
    int end = col;
    for (int c = col + 1; c <= last && want(model_cell(model, row, c)) == w; ++c) {
        if (!(shown(row, c) == w))
            end = c;
        else if (!rep && !ech && c - end > 4)
            break;  // over cells that show it already, a motion is shorter
    }
    int n = end - col + 1;
    std::string erase;
    if (ech && n > 1) {
        // The cursor stays where the erase starts; the motion past it counts too.
        erase = param(caps_.ech, n);
        std::size_t cost = erase.size();
        if (end < ScreenModel::kCols)
            cost += across(col, end + 1).value_or(motion(row, end + 1)).size();
        std::size_t written = rep ? param(caps_.rep, ' ', n).size() : static_cast<std::size_t>(n);
        if (cost >= written) erase.clear();
    }
    // Past the last column the next glyph goes to the start of the next row by itself.
    if (erase.empty() && term_col_ == kPending && row == term_row_ + 1 && col == 1) {
        term_row_ = row;
        term_col_ = 1;
    }
    move_to(out, row, col);
    set_pen(out, pen(w));
    for (int c = col; c <= end; ++c) shown(row, c) = w;
    if (!erase.empty()) {
        out += erase;
        return end + 1;
    }
    put_glyphs(out, w.ch, n);
    return end + 1;
}

void Renderer::put_glyphs(std::string& out, std::uint8_t ch, int count) {
    const std::string& glyph = glyphs_[ch];
    std::string rep = count > 1 && repeatable(ch) ? param(caps_.rep, glyph[0], count) : "";
    bool repeated = !rep.empty() && rep.size() < glyph.size() * static_cast<std::size_t>(count);
    if (repeated)
        out += rep;
    else
        for (int i = 0; i < count; ++i) out += glyph;
    term_col_ += count;
    // Some terminals (libvterm) leave a repeat that ends before the last column waiting to
    // wrap there: the column is known again only after a motion.
    if (repeated && term_col_ == ScreenModel::kCols) term_col_ = 0;
    if (term_col_ <= ScreenModel::kCols) return;
    // After the last column the cursor stays there, waits there for the next glyph, or has
    // gone to the start of the next row; on a wider terminal it is past the screen.
    if (right_) {
        term_col_ = 0;
    } else if (!caps_.auto_margin) {
        term_col_ = ScreenModel::kCols;
    } else if (caps_.eat_newline) {
        term_col_ = kPending;
    } else {
        ++term_row_;
        term_col_ = 1;
    }
}

// The cheapest motion along the cursor's row from from_col (0: not known; kPending: past the
// last column), or nullopt when the terminal has none.
std::optional<std::string> Renderer::across(int from_col, int col) const {
    if (from_col == col) return std::string();
    Cheapest best;
    if (!go_.hpa[col].empty()) best.offer(go_.hpa[col]);
    if (!go_.cr.empty()) {
        if (col == 1) best.offer(go_.cr);
        if (col == 2 && !go_.cuf1.empty()) best.offer(go_.cr + go_.cuf1);
        if (col > 1 && !go_.cuf[col - 1].empty()) best.offer(go_.cr + go_.cuf[col - 1]);
    }
    if (from_col >= 1 && from_col <= ScreenModel::kCols) {
        int d = col - from_col;
        if (d == 1 && !go_.cuf1.empty()) best.offer(go_.cuf1);
        if (d > 0 && !go_.cuf[d].empty()) best.offer(go_.cuf[d]);
        if (d < 0 && d >= -4 && !go_.cub1.empty()) {
            std::string back;
            for (int i = 0; i < -d; ++i) back += go_.cub1;
            best.offer(back);
        }
        if (d < 0 && !go_.cub[-d].empty()) best.offer(go_.cub[-d]);
    }
    return best.take();
}

// The cheapest motion from where the cursor is to (row, col).
std::string Renderer::motion(int row, int col) const {
    Cheapest best;
    best.offer(caps_.move(row, col));
    if (row == 1 && col == 1 && !go_.home.empty()) best.offer(go_.home);
    if (term_row_ < 1) return *best.take();
    if (row == term_row_) {
        if (auto h = across(term_col_, col)) best.offer(*h);
        return *best.take();
    }
    int d = row - term_row_;
    std::array<std::string, 3> vertical;
    vertical[0] = go_.vpa[row];
    vertical[1] = d > 0 ? go_.cud[d] : go_.cuu[-d];
    // A line feed moves down only where the terminal driver leaves it as it is.
    const std::string& step = d > 0 ? go_.cud1 : go_.cuu1;
    if (!step.empty() && std::abs(d) <= 3 && (step != "\n" || plain_lf_ || d < 0))
        for (int i = 0; i < std::abs(d); ++i) vertical[2] += step;
    // Past the last column the column is not known until a carriage return.
    int from_col = term_col_ <= ScreenModel::kCols ? term_col_ : 0;
    for (const auto& v : vertical) {
        if (v.empty()) continue;
        if (auto h = across(from_col, col)) best.offer(v + *h);
        if (!go_.cr.empty())
            if (auto h = across(1, col)) best.offer(go_.cr + v + *h);
    }
    return *best.take();
}

// What sending the cells of the row from `from` up to col again costs, when that is below
// limit; -1 otherwise.
int Renderer::rewrite_cost(int row, int from, int col, int limit) const {
    int cost = 0;
    std::optional<Pen> now = pen_;
    for (int c = from; c < col; ++c) {
        const Shown& s = shown(row, c);
        if (s.look == 0) return -1;
        if (now != pen(s)) {
            cost += static_cast<int>(caps_.change(now, pen(s)).size());
            now = pen(s);
        }
        cost += static_cast<int>(glyphs_[s.ch].size());
        if (cost >= limit) return -1;
    }
    // and the way back to the pen in use
    if (pen_ && now != pen_) cost += static_cast<int>(caps_.change(now, *pen_).size());
    return cost < limit ? cost : -1;
}

// The cheapest way to (row, col): a motion there, or a motion to a column before it on that
// row (where the cursor is, or the first) and the cells in between sent again.
void Renderer::move_to(std::string& out, int row, int col) {
    if (term_row_ == row && term_col_ == col) return;
    std::string best = motion(row, col);
    int best_cost = static_cast<int>(best.size());
    int via = 0;
    std::string via_motion;
    for (int from : {term_col_, 1}) {
        if (from < 1 || from >= col) continue;
        std::string to_from = term_row_ == row && term_col_ == from ? "" : motion(row, from);
        int left = best_cost - static_cast<int>(to_from.size());
        int cost = left > 0 ? rewrite_cost(row, from, col, left) : -1;
        if (cost < 0) continue;
        best_cost = static_cast<int>(to_from.size()) + cost;
        via = from;
        via_motion = std::move(to_from);
    }
    if (via == 0) {
        out += best;
        term_row_ = row;
        term_col_ = col;
        return;
    }
    out += via_motion;
    term_row_ = row;
    term_col_ = via;
    while (term_col_ < col) {
        const Shown& s = shown(row, term_col_);
        set_pen(out, pen(s));
        put_glyphs(out, s.ch);
    }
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
    pen_.reset();
    term_row_ = term_col_ = 0;
    return out + text;
}

std::string Renderer::leave(const ScreenModel& model) {
    std::string out;
    put(out, caps_.sgr0);
    put(out, caps_.cnorm);
    pen_.reset();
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
