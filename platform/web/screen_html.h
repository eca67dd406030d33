#pragma once
// The screen model as the page shows it: a row's markup, each run of cells of one attribute
// a span of class a-XX (the attribute byte in two lower-case hex digits), its glyphs as
// UTF-8 with blanks as spaces; and the cursor as "COL,ROW".
#include <string>

#include "platform/screen_model.h"

namespace platform::web {

// row counts from 1.
std::string row_html(const ScreenModel& screen, int row);
std::string cursor_text(const ScreenModel& screen);

}  // namespace platform::web
