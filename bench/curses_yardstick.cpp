// curses_yardstick: the screens zuvcfg drew, drawn again through ncurses, as a measure of what
// a well-known screen library sends for the same changes. zuvbench writes the screens into a
// file; this program draws one for each byte it reads from the terminal. It appends a line to
// the acknowledgement file once it reads keys without echo, and one after each refresh.
//
//   curses_yardstick SCREENS ACKS
//
// SCREENS holds, per screen, a line "screen REPAINT ROW COL VISIBLE" and then ROWS lines of
// 80 cells "CODEPOINT,FG,BG,FLAGS" (hex code point, ANSI colour indices with -1 for the
// default, flags 1 blink and 2 bold). REPAINT 1 draws the screen anew, as after a resize.
// The first screen's most common blank sets the window's background, as a program with a
// coloured screen does.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct YCell {
    wchar_t ch = L' ';
    int fg = -1, bg = -1, flags = 0;
};

struct Screen {
    bool repaint = false;
    int row = 1, col = 1;
    bool visible = true;
    std::vector<std::vector<YCell>> cells;
};

std::vector<Screen> read_screens(const char* path, int rows) {
    std::ifstream in(path);
    std::vector<Screen> out;
    std::string word;
    while (in >> word && word == "screen") {
        Screen s;
        int repaint = 0, visible = 1;
        in >> repaint >> s.row >> s.col >> visible;
        s.repaint = repaint != 0;
        s.visible = visible != 0;
        for (int r = 0; r < rows; ++r) {
            std::vector<YCell> line(80);
            for (auto& c : line) {
                std::string cell;
                in >> cell;
                unsigned cp = 0;
                std::sscanf(cell.c_str(), "%x,%d,%d,%d", &cp, &c.fg, &c.bg, &c.flags);
                c.ch = static_cast<wchar_t>(cp);
            }
            s.cells.push_back(std::move(line));
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::map<std::pair<int, int>, short> g_pairs;

short pair_of(int fg, int bg) {
    auto [it, fresh] = g_pairs.try_emplace({fg, bg}, static_cast<short>(g_pairs.size() + 1));
    if (fresh) init_pair(it->second, static_cast<short>(fg), static_cast<short>(bg));
    return it->second;
}

cchar_t glyph(const YCell& c) {
    wchar_t text[2] = {c.ch, 0};
    attr_t attrs = ((c.flags & 1) ? A_BLINK : 0) | ((c.flags & 2) ? A_BOLD : 0);
    cchar_t out;
    setcchar(&out, text, attrs, pair_of(c.fg, c.bg), nullptr);
    return out;
}

// The attribute of most blank cells.
YCell most_common_blank(const Screen& s) {
    std::map<std::tuple<int, int, int>, int> count;
    for (const auto& line : s.cells)
        for (const auto& c : line)
            if (c.ch == L' ') ++count[{c.fg, c.bg, c.flags}];
    YCell best;
    int most = -1;
    for (const auto& [key, n] : count)
        if (n > most) {
            most = n;
            std::tie(best.fg, best.bg, best.flags) = key;
        }
    return best;
}

void draw(const Screen& s) {
    for (int r = 0; r < static_cast<int>(s.cells.size()); ++r)
        for (int c = 0; c < 80; ++c) {
            cchar_t g = glyph(s.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            mvadd_wch(r, c, &g);
        }
    curs_set(s.visible ? 1 : 0);
    move(s.row - 1, s.col - 1);
    if (s.repaint) clearok(curscr, TRUE);
    refresh();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: curses_yardstick SCREENS ACKS\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    start_color();
    std::vector<Screen> screens = read_screens(argv[1], LINES);
    bool defaults = false;
    for (const auto& s : screens)
        for (const auto& line : s.cells)
            for (const auto& c : line) defaults = defaults || c.fg < 0 || c.bg < 0;
    if (defaults) use_default_colors();
    if (!screens.empty()) {
        YCell blank = most_common_blank(screens.front());
        cchar_t bg = glyph(blank);
        wbkgrndset(stdscr, &bg);
    }
    std::ofstream acks(argv[2]);
    acks << "ready" << std::endl;  // keys typed from now on are not echoed
    char key = 0;
    for (const auto& s : screens) {
        if (read(0, &key, 1) != 1) break;
        draw(s);
        acks << "drawn" << std::endl;
    }
    if (read(0, &key, 1) == 1) endwin();
    return 0;
}
