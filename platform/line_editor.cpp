/*
 * Edits one input line in place on the screen model. start_here() notes where the line begins,
 * handle() changes buf_ and cursor_ for a key, and redraw() writes the whole buffer again from
 * that start, so begin() must come before the first handle(). Enter goes through submit(), which
 * fills line_ and the caller's history; Up and Down go through recall(), which swaps buf_ for an
 * earlier line or the kept draft. read_edited_line() runs this loop on the keys a console
 * supplies.
 */
#include "platform/line_editor.h"

#include "platform/keys.h"

namespace platform {
namespace {

constexpr int kCtrlA = 0x01, kCtrlD = 0x04, kCtrlE = 0x05, kBackspace = 0x08, kTab = 0x09,
              kLineFeed = 0x0A, kCtrlK = 0x0B, kCtrlU = 0x15, kCtrlW = 0x17, kDel = 0x7F;

bool is_blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

// Where the word before pos starts, the blanks after it included, as a shell's Ctrl-W takes it.
std::size_t word_start(const std::string& s, std::size_t pos) {
    while (pos > 0 && s[pos - 1] == ' ') --pos;
    while (pos > 0 && s[pos - 1] != ' ') --pos;
    return pos;
}

bool printable(int key) {
    // Editing keys lie above 0xFF, so one that handle() has no case for is dropped here and not
    // cut down to a char.
    return key >= 0x20 && key <= 0xFF && key != kDel;
}

}  // namespace

void LineEditor::begin(ScreenModel& screen, std::size_t max_len) {
    max_len_ = max_len;
    // A position equal to the history's size means the line being typed, not an entry.
    history_pos_ = history_.size();
    draft_.clear();
    line_.clear();
    start_here(screen);
}

void LineEditor::start_here(ScreenModel& screen) {
    buf_.clear();
    cursor_ = 0;
    start_col_ = screen.col();
    start_row_ = screen.row();
    start_scrolls_ = screen.scroll_count();
}

void LineEditor::place_cursor(ScreenModel& screen) {
    // Each scroll since the start moved the line's first row up by one, so a start on row 25 is
    // row 24 after one scroll.
    int row = start_row_ - static_cast<int>(screen.scroll_count() - start_scrolls_);
    // Counts cells from the left edge of the first row. With rows of 80, a start at column 75 and
    // cursor_ at 10 give 84: column 5 of the next row.
    long pos = (start_col_ - 1) + static_cast<long>(cursor_);
    screen.gotoxy(static_cast<int>(pos % ScreenModel::kCols) + 1,
                  row + static_cast<int>(pos / ScreenModel::kCols));
}

void LineEditor::redraw(ScreenModel& screen, std::size_t old_len) {
    std::size_t saved = cursor_;
    cursor_ = 0;
    place_cursor(screen);
    std::string shown = buf_;
    // Blanks cover what a shorter text leaves behind: going from "abcd" to "ab" writes "ab" and
    // two blanks.
    if (old_len > shown.size()) shown.append(old_len - shown.size(), ' ');
    screen.write_glyphs(shown);
    cursor_ = saved;
    // Writing may have scrolled the screen, so the row is worked out afresh here.
    place_cursor(screen);
}

void LineEditor::set_buffer(ScreenModel& screen, std::string text) {
    if (text.size() > max_len_) text.resize(max_len_);
    std::size_t old = buf_.size();
    buf_ = std::move(text);
    cursor_ = buf_.size();
    redraw(screen, old);
}

void LineEditor::recall(ScreenModel& screen, int step) {
    if (step < 0 && history_pos_ == 0) return;
    if (step > 0 && history_pos_ >= history_.size()) return;
    // The draft is saved only on leaving the line being typed. Changes to a recalled entry are
    // lost when another is recalled, and the history keeps its own text.
    if (history_pos_ == history_.size()) draft_ = buf_;
    history_pos_ = static_cast<std::size_t>(static_cast<long>(history_pos_) + step);
    set_buffer(screen, history_pos_ == history_.size() ? draft_ : history_[history_pos_]);
}

LineEditor::Result LineEditor::submit(ScreenModel& screen) {
    // From the middle of a line that wraps, the newline would land on one of its own rows, so the
    // cursor goes to the end first.
    cursor_ = buf_.size();
    place_cursor(screen);
    screen.write_text("\n\r");
    if (is_blank(buf_)) {
        start_here(screen);  // " %[^\n]" skips blank lines and reads on
        return Result::kEditing;
    }
    line_ = buf_.substr(buf_.find_first_not_of(" \t"));
    // The history keeps the line as typed, leading blanks included, and skips it only when it
    // equals the entry just before.
    if (history_.empty() || history_.back() != buf_) history_.push_back(buf_);
    return Result::kDone;
}

LineEditor::Result LineEditor::handle(ScreenModel& screen, int key) {
    // Taken before the key acts, so that redraw() knows how many cells to cover.
    std::size_t old = buf_.size();
    switch (key) {
        case kKeyEnter:
        case kLineFeed:
            return submit(screen);
        case kCtrlD:
            if (buf_.empty()) {
                screen.write_text("\n\r");  // the line ends here, as with Enter
                return Result::kEndOfInput;
            }
            [[fallthrough]];
        case kKeyDelete:
            if (cursor_ < buf_.size()) buf_.erase(cursor_, 1);
            break;
        case kBackspace:
        case kDel:
            if (cursor_ > 0) buf_.erase(--cursor_, 1);
            break;
        case kKeyLeft:
            if (cursor_ > 0) --cursor_;
            break;
        case kKeyRight:
            if (cursor_ < buf_.size()) ++cursor_;
            break;
        case kKeyHome:
        case kCtrlA:
            cursor_ = 0;
            break;
        case kKeyEnd:
        case kCtrlE:
            cursor_ = buf_.size();
            break;
        case kCtrlU:
            buf_.erase(0, cursor_);
            cursor_ = 0;
            break;
        case kCtrlK:
            buf_.erase(cursor_);
            break;
        case kCtrlW: {
            // For "send now " with the cursor at 9, word_start() gives 5, and "send " remains.
            std::size_t from = word_start(buf_, cursor_);
            buf_.erase(from, cursor_ - from);
            cursor_ = from;
            break;
        }
        case kKeyUp:
            // recall() has already redrawn through set_buffer(), so this returns without the
            // redraw below.
            recall(screen, -1);
            return Result::kEditing;
        case kKeyDown:
            recall(screen, +1);
            return Result::kEditing;
        default:
            // A tab would not fit the one cell per byte that place_cursor() counts on, so it goes
            // in as a blank.
            if (key == kTab) key = ' ';
            if (!printable(key) || buf_.size() >= max_len_) return Result::kEditing;
            buf_.insert(cursor_++, 1, static_cast<char>(key));
            break;
    }
    redraw(screen, old);
    return Result::kEditing;
}

LineEditor::Result read_edited_line(ScreenModel& screen, std::vector<std::string>& history,
                                    std::size_t max_len, const LineKeys& keys, std::string* line) {
    LineEditor editor(history);
    editor.begin(screen, max_len);
    while (true) {
        keys.present();
        LineEditor::Result result = editor.handle(screen, keys.next());
        // Stops as soon as the line is finished: keys pasted after Enter are left for the next
        // read.
        for (int k; result == LineEditor::Result::kEditing && (k = keys.waiting()) >= 0;)
            result = editor.handle(screen, k);
        if (result == LineEditor::Result::kEditing) continue;
        *line = editor.line();
        return result;
    }
}

}  // namespace platform
