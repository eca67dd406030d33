// The Windows console against a real console, one case per run: console_window_test starts
// this program under a pseudo console of its own, as a control event ends a program for good.
// The case is argv[1]; what fails goes to the file argv[2], and the exit status is 0 only when
// nothing did.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/windows/console_window.h"

namespace {

using platform::Console;
using platform::ExitHold;
using platform::ProgramExit;

FILE* g_log = nullptr;
int g_failures = 0;

void fail(int line, const char* what) {
    std::fprintf(g_log, "console_child.cpp:%d: %s\n", line, what);
    ++g_failures;
}
#define CHECK(cond) ((cond) ? void() : fail(__LINE__, #cond))

struct Handles {
    HANDLE in, out;
};

Handles console_handles() {
    auto open = [](const wchar_t* name) {
        return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    };
    return {open(L"CONIN$"), open(L"CONOUT$")};
}

// The modes a console starts in: lines read cooked and echoed, Ctrl-C a signal.
constexpr DWORD kCooked = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                          ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE;

CHAR_INFO cell_at(HANDLE out, int x, int y) {
    CHAR_INFO c{};
    SMALL_RECT from{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
                    static_cast<SHORT>(y)};
    ReadConsoleOutputW(out, &c, COORD{1, 1}, COORD{0, 0}, &from);
    return c;
}

bool shows(HANDLE out, int x, int y, WCHAR glyph, WORD attr) {
    CHAR_INFO c = cell_at(out, x, y);
    return c.Char.UnicodeChar == glyph && c.Attributes == attr;
}

std::wstring row_start(HANDLE out, int y, int len) {
    std::wstring s;
    for (int x = 0; x < len; ++x) s += cell_at(out, x, y).Char.UnicodeChar;
    return s;
}

// Writes one cell behind the console's back.
void poke(HANDLE out, int x, int y, WCHAR glyph) {
    CHAR_INFO c{};
    c.Char.UnicodeChar = glyph;
    c.Attributes = 0x07;
    SMALL_RECT to{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
                  static_cast<SHORT>(y)};
    WriteConsoleOutputW(out, &c, COORD{1, 1}, COORD{0, 0}, &to);
}

COORD cursor(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    return info.dwCursorPosition;
}

WORD text_attr(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    return info.wAttributes;
}

DWORD mode_of(HANDLE in) {
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    return mode;
}

SMALL_RECT window_of(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    return info.srWindow;
}

bool at(COORD c, int x, int y) {
    return c.X == x && c.Y == y;
}

INPUT_RECORD key(WORD vk, WCHAR ch, bool down = true, DWORD ctrl = 0) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = ctrl;
    return r;
}

INPUT_RECORD ctrl_key(char letter) {
    return key(static_cast<WORD>(letter), static_cast<WCHAR>(letter - 'A' + 1), true,
               LEFT_CTRL_PRESSED);
}

void type(HANDLE in, std::vector<INPUT_RECORD> recs) {
    DWORD n = 0;
    WriteConsoleInputW(in, recs.data(), static_cast<DWORD>(recs.size()), &n);
}

void type_text(HANDLE in, const char* text) {
    std::vector<INPUT_RECORD> recs;
    for (const char* p = text; *p; ++p) {
        recs.push_back(key(0, static_cast<WCHAR>(*p)));
        recs.push_back(key(0, static_cast<WCHAR>(*p), false));
    }
    type(in, recs);
}

std::unique_ptr<Console> open(const Handles& h) {
    std::string why;
    auto con = platform::win::open_console(h.in, h.out, &why);
    if (!con) std::fprintf(g_log, "open_console: %s\n", why.c_str());
    return con;
}

// Ctrl-Break as the operator gives it; where a console takes no Ctrl-Break from a program
// (wine), the Ctrl-C event, which the console takes in the same way.
void control_event_after(int ms) {
    std::thread([ms] {
        Sleep(static_cast<DWORD>(ms));
        if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }).detach();
}

int ended_with(const std::function<void()>& wait) {
    try {
        wait();
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return -1;
}

double cpu_seconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto s = [](FILETIME f) {
        return ((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
    };
    return s(kernel) + s(user);
}

// The screen drawn where it changed and nowhere else, the bottom-right cell with no scroll,
// and the console given back as found.
void draw(const Handles& h) {
    SetConsoleMode(h.in, kCooked);
    SetConsoleTextAttribute(h.out, 0x07);
    CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(h.out, &hidden);
    {
        auto con = open(h);
        if (!con) return;
        DWORD mode = mode_of(h.in);
        CHECK((mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) == 0);
        CHECK((mode & ENABLE_WINDOW_INPUT) != 0);
        CONSOLE_CURSOR_INFO shown{};
        GetConsoleCursorInfo(h.out, &shown);
        CHECK(shown.bVisible);

        con->textattr(0x1E);
        con->clrscr();
        con->cputs("top row");
        con->gotoxy(1, 24);
        con->put_glyphs("\xC4\xC4");
        con->textattr(0x9E);
        con->cputs("7");
        con->gotoxy(7, 3);
        con->present();
        CHECK(row_start(h.out, 0, 8) == L"top row ");  // no scroll
        CHECK(shows(h.out, 0, 23, 0x2500, 0x1E));
        CHECK(shows(h.out, 2, 23, L'7', 0x9E));
        CHECK(shows(h.out, 79, 24, L' ', 0x1E));
        CHECK(at(cursor(h.out), 6, 2));

        poke(h.out, 40, 10, L'Q');
        con->present();  // nothing changed: nothing written
        CHECK(shows(h.out, 40, 10, L'Q', 0x07));
        con->gotoxy(1, 12);
        con->textattr(0x1E);
        con->cputs("x");
        con->gotoxy(9, 4);
        con->present();
        CHECK(shows(h.out, 0, 11, L'x', 0x1E));
        CHECK(shows(h.out, 40, 10, L'Q', 0x07));  // outside what changed
        CHECK(at(cursor(h.out), 8, 3));
    }
    CHECK(mode_of(h.in) == kCooked);
    CONSOLE_CURSOR_INFO after{};
    GetConsoleCursorInfo(h.out, &after);
    CHECK(!after.bVisible && after.dwSize == 25);
    CHECK(text_attr(h.out) == 0x07);
    CHECK(at(cursor(h.out), 0, 4));          // below the line the cursor was on
    CHECK(shows(h.out, 0, 11, L'x', 0x1E));  // the last screen stays
}

// Keys through the line editor, kbhit, getch and discard_keys.
void keys(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    con->cputs("cmd:  ");
    type_text(h.in, "TXD 1");
    type(h.in, {key(VK_LEFT, 0), key(VK_LEFT, 0, false), key(VK_SHIFT, 0), key(0, L'0'),
                key(VK_RETURN, L'\r')});
    CHECK(con->read_line(30) == "TXD 01");
    type(h.in, {key(VK_UP, 0), key(VK_RETURN, L'\r')});
    CHECK(con->read_line(30) == "TXD 01");  // recalled
    CHECK(row_start(h.out, 0, 13) == L"cmd:  TXD 01 ");
    type(h.in, {ctrl_key('D')});
    bool quit = false;
    try {
        con->read_line(30);
    } catch (const platform::QuitKey&) {
        quit = true;
    }
    CHECK(quit);

    type_text(h.in, "ab");
    CHECK(con->kbhit());
    con->discard_keys();
    CHECK(!con->kbhit());
    type(h.in, {key(VK_ESCAPE, 0), key(0, 0x00E9), key(VK_HOME, 0)});
    CHECK(con->getch() == 0x1B);
    CHECK(con->getch() == 0x82);
    CHECK(con->getch() == platform::kKeyHome);
}

// A typed Ctrl-C is no key: it ends the program at the first wait that no hold holds.
void ctrl_c_key(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    {
        ExitHold outer(*con);
        {
            ExitHold inner(*con);
            type(h.in, {ctrl_key('C'), key(0, L'x')});
            CHECK(con->getch() == 'x');
        }
        long start = platform::monotonic_ms();
        con->delay_ms(60);
        CHECK(platform::monotonic_ms() - start >= 60);
        type_text(h.in, "y");
        CHECK(con->getch() == 'y');
    }
    CHECK(ended_with([&] { con->kbhit(); }) == 1);
}

// Waiting for a key blocks with no CPU until a control event ends it; the console is given
// back on that way out too.
void idle_until_break(const Handles& h) {
    SetConsoleMode(h.in, kCooked);
    auto con = open(h);
    if (!con) return;
    control_event_after(400);
    long start = platform::monotonic_ms();
    double cpu = cpu_seconds();
    CHECK(ended_with([&] { con->getch(); }) == 1);
    long waited = platform::monotonic_ms() - start;
    CHECK(waited >= 350 && waited < 5000);
    CHECK(cpu_seconds() - cpu < 0.1);
    con.reset();
    CHECK(mode_of(h.in) == kCooked);
}

// A control event ends a delay at once, unless a hold keeps it for the first wait after.
void delay_and_break(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    control_event_after(50);
    long start = platform::monotonic_ms();
    {
        ExitHold hold(*con);
        con->delay_ms(300);
        CHECK(platform::monotonic_ms() - start >= 300);
    }
    CHECK(ended_with([&] { con->delay_ms(1); }) == 1);
}

void delay_broken(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    control_event_after(100);
    long start = platform::monotonic_ms();
    CHECK(ended_with([&] { con->delay_ms(3000); }) == 1);
    CHECK(platform::monotonic_ms() - start < 1500);
}

// A window smaller than the screen is made 80x25 where the console allows it.
void grows(const Handles& h) {
    SMALL_RECT small{0, 0, 59, 19};
    SetConsoleWindowInfo(h.out, TRUE, &small);
    auto con = open(h);
    if (!con) return;
    SMALL_RECT w = window_of(h.out);
    CHECK(w.Right - w.Left + 1 == 80 && w.Bottom - w.Top + 1 == 25);
    con->gotoxy(75, 24);
    con->cputs("end");
    con->present();
    CHECK(shows(h.out, 75, 23, L'n', 0x07));
}

// Where it cannot grow (a console of 70x20): the notice, and nothing drawn over it.
void too_small(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    const wchar_t notice[] = L"zuvcfg needs a console window of at least 80x25; this one is 70x20.";
    con->cputs("screen");
    con->present();
    CHECK(row_start(h.out, 0, 67) == notice);
    con->cputs(" more");
    CHECK(!con->kbhit());
    CHECK(row_start(h.out, 0, 67) == notice);
}

// A resize redraws the whole screen: the console may have moved or cut it.
void resize_redraws(const Handles& h) {
    auto con = open(h);
    if (!con) return;
    con->cputs("screen");
    con->present();
    poke(h.out, 0, 0, L'Q');
    CHECK(!con->kbhit());
    CHECK(shows(h.out, 0, 0, L'Q', 0x07));
    SetConsoleScreenBufferSize(h.out, COORD{80, 30});
    CHECK(!con->kbhit());
    CHECK(row_start(h.out, 0, 7) == L"screen ");
}

// In a larger window (100x30) the screen is at the top left, and the rest cleared.
void larger_window(const Handles& h) {
    poke(h.out, 90, 5, L'Q');
    poke(h.out, 3, 27, L'Q');
    SetConsoleTextAttribute(h.out, 0x02);
    auto con = open(h);
    if (!con) return;
    con->textattr(0x1E);
    con->clrscr();
    con->gotoxy(80, 24);
    con->cputs("e");
    con->present();
    CHECK(shows(h.out, 79, 23, L'e', 0x1E));
    CHECK(shows(h.out, 80, 23, L' ', 0x02));
    CHECK(shows(h.out, 90, 5, L' ', 0x02));
    CHECK(shows(h.out, 3, 27, L' ', 0x02));
}

// With the cursor on the last row, leaving moves the screen up a row, as a line feed would.
void leave_at_bottom(const Handles& h) {
    {
        auto con = open(h);
        if (!con) return;
        con->cputs("first");
        con->gotoxy(1, 25);
        con->cputs("last");
        con->present();
    }
    CHECK(row_start(h.out, 23, 5) == L"last ");
    CHECK(row_start(h.out, 0, 5) == L"     ");
    CHECK(at(cursor(h.out), 0, 24));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || !(g_log = std::fopen(argv[2], "w"))) return 2;
    Handles h = console_handles();
    if (h.in == INVALID_HANDLE_VALUE || h.out == INVALID_HANDLE_VALUE) {
        std::fprintf(g_log, "no console\n");
        return 1;
    }
    struct Case {
        const char* name;
        void (*run)(const Handles&);
    };
    const Case cases[] = {{"draw", draw},
                          {"keys", keys},
                          {"ctrl_c_key", ctrl_c_key},
                          {"idle_until_break", idle_until_break},
                          {"delay_and_break", delay_and_break},
                          {"delay_broken", delay_broken},
                          {"grows", grows},
                          {"too_small", too_small},
                          {"larger_window", larger_window},
                          {"resize_redraws", resize_redraws},
                          {"leave_at_bottom", leave_at_bottom}};
    bool found = false;
    for (const Case& c : cases)
        if (std::strcmp(c.name, argv[1]) == 0) {
            found = true;
            c.run(h);
        }
    if (!found) std::fprintf(g_log, "no case %s\n", argv[1]);
    std::fclose(g_log);
    return found && g_failures == 0 ? 0 : 1;
}
