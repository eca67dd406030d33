/*
 * Builds the help pages as lists of lines and shows one on a cleared screen. help_text gets its
 * lines from help_page, whose first call lays out the pages of both device types through
 * make_pages and page_of; later calls just index the finished tables. The table index is the
 * command number itself.
 */
#include "screen/help.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "config/settings.h"

namespace zuv {
namespace {

using Page = std::vector<std::string>;
// The pages by command number, for each device type.
using Pages = std::array<Page, kCommandCount + 1>;

const char* audience_line(Audience a) {
    switch (a) {
        case Audience::kZuv:
            return "    ZUV Module.\n";
        case Audience::kJex:
            return "    JEX ENCODER.\n";
        case Audience::kSoftware:
            return "    Configuration software.\n";
        default:
            return "    ZUV Module and JEX ENCODER.\n";
    }
}

// The syntax, the range from its column, the audience, then the body's lines; a line before
// an empty one ends in "\n".
Page page_of(const Help& h) {
    std::string head = h.syntax;
    if (h.range) {
        // resize pads the syntax so that the range starts at column col: 10 characters with col 30
        // get 19 spaces. A syntax longer than col - 1 is cut to that length.
        head.resize(static_cast<std::size_t>(h.col - 1), ' ');
        head += h.range;
    }
    Page p{head, audience_line(h.audience)};
    std::string_view body = h.body;
    for (std::size_t start = 0; start <= body.size();) {
        std::size_t end = std::min(body.find('\n', start), body.size());
        // There is a line to append to even at the start of the body, as p begins with two.
        // "a\n\nb" gives "a\n" and "b".
        if (end == start)
            p.back() += '\n';
        else
            p.emplace_back(body.substr(start, end - start));
        start = end + 1;
    }
    return p;
}

Pages make_pages(DeviceType type) {
    Pages pages;
    // Slot 0 and the numbers without help keep an empty page.
    for (int n = 1; n <= kCommandCount; ++n)
        if (const Help* h = help_of(n, type)) pages[static_cast<std::size_t>(n)] = page_of(*h);
    return pages;
}

}  // namespace

// The tables last until the program ends, so the returned reference can be kept.
const std::vector<std::string>& help_page(int16 command, DeviceType type) {
    static const Pages zuv = make_pages(DeviceType::kZuv);
    static const Pages jex = make_pages(DeviceType::kJex);
    static const Page none;
    if (command < 1 || command > kCommandCount) return none;
    return (type == DeviceType::kJex ? jex : zuv)[static_cast<std::size_t>(command)];
}

void help_text(platform::Console& con, int16 command, DeviceType type) {
    con.clrscr();
    con.gotoxy(36, 1);
    con.cputs("Context Help\n\n\n\n\r");
    for (const std::string& line : help_page(command, type)) {
        con.cputs(line.c_str());
        con.cputs("\n\r");
    }
    con.cputs("\n\n\r");
    con.press_any_key();
    con.cputs("\n\r");
}

}  // namespace zuv
