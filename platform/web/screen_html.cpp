/*
 * Turns a row of the screen model into HTML and the cursor into text. row_html() starts a span
 * wherever the attribute changes and has append_glyph() escape each character into it. No state is
 * kept between calls.
 */
#include "platform/web/screen_html.h"

#include <cstdio>

#include "platform/cp437.h"

namespace platform::web {
namespace {

// A glyph as markup: the three characters that markup reads are escaped.
void append_glyph(std::string& out, std::uint8_t ch) {
    char32_t cp = cp437_to_unicode(ch);
    if (cp == '&')
        out += "&amp;";
    else if (cp == '<')
        out += "&lt;";
    else if (cp == '>')
        out += "&gt;";
    else
        append_utf8(out, cp);
}

void open_span(std::string& out, std::uint8_t attr) {
    char cls[32];
    std::snprintf(cls, sizeof cls, "<span class=\"a-%02x\">", attr);
    out += cls;
}

}  // namespace

std::string row_html(const ScreenModel& screen, int row) {
    std::string out;
    for (int col = 1; col <= ScreenModel::kCols; ++col) {
        const Cell& cell = screen.cell(col, row);
        // Column 1 is tested first, as it has no left neighbour. Attributes 07 07 1f give two
        // spans: a-07 with two glyphs, a-1f with one.
        if (col == 1 || cell.attr != screen.cell(col - 1, row).attr) {
            if (col > 1) out += "</span>";
            open_span(out, cell.attr);
        }
        append_glyph(out, cell.ch);
    }
    return out + "</span>";
}

std::string cursor_text(const ScreenModel& screen) {
    return std::to_string(screen.col()) + "," + std::to_string(screen.row());
}

}  // namespace platform::web
