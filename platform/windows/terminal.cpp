// The console in a Windows console window. The screen model is drawn with WriteConsoleOutputW
// into the 80x25 cells at the top left of the window as found, only where it changed; nothing
// goes through WriteConsole, so no escape sequence is needed and the bottom-right cell never
// scrolls. Keys come as key events from ReadConsoleInputW, with Ctrl-C among them.
//
// Ctrl-C typed, Ctrl-Break and the closing of the window end the program (ProgramExit) from
// the next wait that no ExitHold holds, as SIGINT does on POSIX. The input mode, the cursor and
// the text attribute found at the start are given back at the end, whichever way it comes.
#include "platform/terminal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/windows/console_window.h"
#include "platform/windows/wake.h"

namespace platform {
namespace win {
namespace {

constexpr int kCols = ScreenModel::kCols, kRows = ScreenModel::kRows;

// Set by a control event or a typed Ctrl-C; never cleared, as the program is on its way out.
std::atomic<bool> g_exit{false};

BOOL WINAPI on_control(DWORD type) {
    g_exit = true;
    SetEvent(wake_event());
    // The process ends when the handler returns from these: it waits for the program to
    // give the console back and end by itself (the system ends it after a few seconds).
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

// A typed character as a key: a code page 437 byte, '?' for one outside it.
int char_key(wchar_t ch) {
    if (ch < 0x80) return ch;
    // A character beyond the 16-bit range comes as two halves: one '?' for the pair.
    if (ch >= 0xDC00 && ch <= 0xDFFF) return -1;
    auto b = unicode_to_cp437(ch);
    return b ? *b : '?';
}

int width(const SMALL_RECT& r) {
    return r.Right - r.Left + 1;
}
int height(const SMALL_RECT& r) {
    return r.Bottom - r.Top + 1;
}

class WindowConsole : public KeyboardConsole {
  public:
    WindowConsole(HANDLE in, HANDLE out, DWORD in_mode, const CONSOLE_SCREEN_BUFFER_INFO& info);
    ~WindowConsole() override;
    WindowConsole(const WindowConsole&) = delete;
    WindowConsole& operator=(const WindowConsole&) = delete;

    void present() override;

  private:
    // Takes what the console input holds; with wait, first waits for input or a control
    // event.
    void pump(bool wait) override;
    // A control event that woke a wait.
    void take_wake() override;
    // A Ctrl-C typed during the wait is in the input.
    void after_delay() override { pump(false); }
    void exit_if_signalled() const override;
    void take_record(const INPUT_RECORD& rec);
    // Makes the window 80x25 where it is smaller and can grow.
    void grow_window();
    void update_size();
    void draw(const Rect& r, const Cells& cells);
    // Fills a rectangle of the window (from its top left, both ends inside) in the
    // console's own colours, with text from its start.
    void blank(int left, int top, int right, int bottom, const char* text = nullptr);
    void show_notice();
    void place_cursor(SHORT x, SHORT y);
    void leave();

    HANDLE in_, out_;
    DWORD in_mode_;                 // as found
    WORD attr_;                     // as found
    CONSOLE_CURSOR_INFO cursor_{};  // as found
    SMALL_RECT window_{};
    COORD buffer_{};
    bool fits_ = true;
    bool known_ = false;         // shown_ is what the window shows
    bool notice_shown_ = false;  // the too-small notice is in the window
    bool resized_ = false;
    Cells shown_{};
    COORD cursor_at_{-1, -1};
};

WindowConsole::WindowConsole(HANDLE in, HANDLE out, DWORD in_mode,
                             const CONSOLE_SCREEN_BUFFER_INFO& info)
    : KeyboardConsole(true), in_(in), out_(out), in_mode_(in_mode), attr_(info.wAttributes) {
    wake_event();  // made before the handler may need it
    SetConsoleCtrlHandler(on_control, TRUE);
    // Keys one at a time and unechoed, Ctrl-C as a key, and word of a resize; quick edit
    // (selecting with the mouse) stays as the operator set it.
    DWORD keep = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
    SetConsoleMode(in_, (in_mode_ & keep) | ENABLE_WINDOW_INPUT);
    GetConsoleCursorInfo(out_, &cursor_);
    CONSOLE_CURSOR_INFO shown = cursor_;
    shown.bVisible = TRUE;
    SetConsoleCursorInfo(out_, &shown);
    grow_window();
    update_size();
}

WindowConsole::~WindowConsole() {
    // The end of a line read is drawn by the next wait; the program may end before one.
    if (line_ended()) present();
    leave();
    SetConsoleTextAttribute(out_, attr_);
    SetConsoleCursorInfo(out_, &cursor_);
    SetConsoleMode(in_, in_mode_);
    SetConsoleCtrlHandler(on_control, FALSE);
}

void WindowConsole::grow_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    SMALL_RECT w = info.srWindow;
    if (width(w) >= kCols && height(w) >= kRows) return;
    COORD size = info.dwSize;
    if (size.X < kCols || size.Y < kRows) {
        size.X = std::max<SHORT>(size.X, kCols);
        size.Y = std::max<SHORT>(size.Y, kRows);
        if (!SetConsoleScreenBufferSize(out_, size)) return;
    }
    COORD largest = GetLargestConsoleWindowSize(out_);
    if (largest.X < kCols || largest.Y < kRows) return;
    w.Right = static_cast<SHORT>(w.Left + std::max(width(w), kCols) - 1);
    w.Bottom = static_cast<SHORT>(w.Top + std::max(height(w), kRows) - 1);
    // Moved up or left where the larger window would pass the end of the buffer.
    if (w.Right >= size.X) {
        w.Left = static_cast<SHORT>(w.Left - (w.Right - size.X + 1));
        w.Right = static_cast<SHORT>(size.X - 1);
    }
    if (w.Bottom >= size.Y) {
        w.Top = static_cast<SHORT>(w.Top - (w.Bottom - size.Y + 1));
        w.Bottom = static_cast<SHORT>(size.Y - 1);
    }
    SetConsoleWindowInfo(out_, TRUE, &w);
}

void WindowConsole::update_size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    window_ = info.srWindow;
    buffer_ = info.dwSize;
    fits_ = width(window_) >= kCols && height(window_) >= kRows;
    known_ = false;
    notice_shown_ = false;
    cursor_at_ = COORD{-1, -1};
}

void WindowConsole::draw(const Rect& r, const Cells& cells) {
    std::array<CHAR_INFO, kCols * kRows> buf;
    int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            buf[static_cast<std::size_t>(row * w + col)] =
                console_cell(cells[static_cast<std::size_t>((r.top + row) * kCols + r.left + col)]);
    SMALL_RECT to{
        static_cast<SHORT>(window_.Left + r.left), static_cast<SHORT>(window_.Top + r.top),
        static_cast<SHORT>(window_.Left + r.right), static_cast<SHORT>(window_.Top + r.bottom)};
    WriteConsoleOutputW(out_, buf.data(), COORD{static_cast<SHORT>(w), static_cast<SHORT>(h)},
                        COORD{0, 0}, &to);
}

void WindowConsole::place_cursor(SHORT x, SHORT y) {
    if (cursor_at_.X == x && cursor_at_.Y == y) return;
    SetConsoleCursorPosition(out_, COORD{x, y});
    cursor_at_ = COORD{x, y};
}

void WindowConsole::blank(int left, int top, int right, int bottom, const char* text) {
    if (left > right || top > bottom) return;
    int w = right - left + 1, h = bottom - top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].Char.UnicodeChar = text && *text ? static_cast<WCHAR>(*text++) : L' ';
        cells[i].Attributes = attr_;
    }
    SMALL_RECT to{static_cast<SHORT>(window_.Left + left), static_cast<SHORT>(window_.Top + top),
                  static_cast<SHORT>(window_.Left + right),
                  static_cast<SHORT>(window_.Top + bottom)};
    WriteConsoleOutputW(out_, cells.data(), COORD{static_cast<SHORT>(w), static_cast<SHORT>(h)},
                        COORD{0, 0}, &to);
}

void WindowConsole::show_notice() {
    notice_shown_ = true;
    int w = width(window_), h = height(window_);
    char text[120];
    int n = std::snprintf(text, sizeof text,
                          "zuvcfg needs a console window of at least %dx%d; this one is %dx%d.",
                          kCols, kRows, w, h);
    blank(0, 0, w - 1, h - 1, text);
    int end = std::min(n, w * h - 1);
    place_cursor(static_cast<SHORT>(window_.Left + end % w),
                 static_cast<SHORT>(window_.Top + end / w));
}

void WindowConsole::present() {
    frame_drawn();
    if (!fits_) {
        if (!notice_shown_) show_notice();
        return;
    }
    Cells want;
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= kCols; ++col)
            want[static_cast<std::size_t>((row - 1) * kCols + col - 1)] = screen_.cell(col, row);
    if (!known_) {
        // The rest of a larger window is cleared, as a terminal is at the first frame.
        blank(kCols, 0, width(window_) - 1, kRows - 1);
        blank(0, kRows, width(window_) - 1, height(window_) - 1);
        draw(Rect{0, 0, kRows - 1, kCols - 1}, want);
    } else {
        std::array<Rect, kRows> rects;
        std::size_t n = changed_rects(shown_, want, rects);
        for (std::size_t i = 0; i < n; ++i) draw(rects[i], want);
    }
    shown_ = want;
    known_ = true;
    place_cursor(static_cast<SHORT>(window_.Left + screen_.col() - 1),
                 static_cast<SHORT>(window_.Top + screen_.row() - 1));
}

// The cursor on the row below the console's last line, as the shell takes over.
void WindowConsole::leave() {
    int row = fits_ ? screen_.row() - 1 + (screen_.col() > 1 ? 1 : 0) : height(window_);
    int y = window_.Top + row;
    if (y >= buffer_.Y) {
        // Below the end of the buffer: everything moves up a row, as a line feed there would.
        SMALL_RECT below_top{0, 1, static_cast<SHORT>(buffer_.X - 1),
                             static_cast<SHORT>(buffer_.Y - 1)};
        CHAR_INFO blank{};
        blank.Char.UnicodeChar = L' ';
        blank.Attributes = attr_;
        ScrollConsoleScreenBufferW(out_, &below_top, nullptr, COORD{0, 0}, &blank);
        y = buffer_.Y - 1;
    }
    cursor_at_ = COORD{-1, -1};
    place_cursor(window_.Left, static_cast<SHORT>(y));
}

void WindowConsole::exit_if_signalled() const {
    if (g_exit && !exit_held()) throw ProgramExit{1};
}

void WindowConsole::take_wake() {
    // Reset before looking, so that an event that comes in between wakes the next wait.
    ResetEvent(wake_event());
    exit_if_signalled();
}

void WindowConsole::take_record(const INPUT_RECORD& rec) {
    if (rec.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized_ = true;
        return;
    }
    if (rec.EventType != KEY_EVENT) return;
    KeyPress k = key_of(rec.Event.KeyEvent);
    if (k.count > 0 && k.key == kCtrlC) {
        g_exit = true;  // the end that Ctrl-C gives on a terminal
        return;
    }
    for (int i = 0; i < k.count; ++i) push_key(k.key);
}

void WindowConsole::pump(bool wait) {
    if (wait) {
        HANDLE handles[2] = {in_, wake_event()};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED)
            throw ProgramExit{1};
    }
    take_wake();
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(in_, &waiting) && waiting > 0) {
        INPUT_RECORD recs[128];
        DWORD got = 0;
        if (!ReadConsoleInputW(in_, recs, 128, &got) || got == 0) throw ProgramExit{1};
        for (DWORD i = 0; i < got; ++i) take_record(recs[i]);
    }
    exit_if_signalled();
    if (resized_) {
        resized_ = false;
        update_size();
        present();
    }
}

}  // namespace

WORD console_attr(std::uint8_t pc_attr) {
    return pc_attr;
}

CHAR_INFO console_cell(const Cell& cell) {
    CHAR_INFO c{};
    c.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.ch));
    c.Attributes = console_attr(cell.attr);
    return c;
}

std::size_t changed_rects(const Cells& shown, const Cells& want,
                          std::array<Rect, ScreenModel::kRows>& out) {
    std::size_t n = 0;
    for (int row = 0; row < kRows; ++row) {
        const Cell* a = &shown[static_cast<std::size_t>(row * kCols)];
        const Cell* b = &want[static_cast<std::size_t>(row * kCols)];
        int left = 0, right = kCols - 1;
        while (left < kCols && a[left] == b[left]) ++left;
        if (left == kCols) continue;
        while (a[right] == b[right]) --right;
        Rect* prev = n > 0 ? &out[n - 1] : nullptr;
        if (prev && prev->bottom == row - 1 && prev->left == left && prev->right == right)
            prev->bottom = row;
        else
            out[n++] = Rect{row, left, row, right};
    }
    return n;
}

KeyPress key_of(const KEY_EVENT_RECORD& event) {
    wchar_t ch = event.uChar.UnicodeChar;
    if (!event.bKeyDown) {
        // A character typed as Alt and keypad digits comes with the release of Alt.
        if (event.wVirtualKeyCode == VK_MENU && ch != 0 && char_key(ch) >= 0)
            return {char_key(ch), 1};
        return {};
    }
    int count = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
    switch (event.wVirtualKeyCode) {
        case VK_UP:
            return {kKeyUp, count};
        case VK_DOWN:
            return {kKeyDown, count};
        case VK_LEFT:
            return {kKeyLeft, count};
        case VK_RIGHT:
            return {kKeyRight, count};
        case VK_HOME:
            return {kKeyHome, count};
        case VK_END:
            return {kKeyEnd, count};
        case VK_DELETE:
            return {kKeyDelete, count};
        case VK_ESCAPE:  // which some consoles send with no character
            return {0x1B, count};
        default:
            break;
    }
    if (ch == 0 || char_key(ch) < 0) return {};
    return {char_key(ch), count};
}

std::unique_ptr<Console> open_console(HANDLE in, HANDLE out, std::string* why) {
    DWORD mode = 0;
    if (!GetConsoleMode(in, &mode)) {
        *why = "standard input is not a console";
        return nullptr;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) {
        *why = "standard output is not a console";
        return nullptr;
    }
    return std::make_unique<WindowConsole>(in, out, mode, info);
}

}  // namespace win

std::unique_ptr<Console> open_terminal(std::string* why) {
    return win::open_console(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), why);
}

bool output_is_utf8() {
    return GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace platform
