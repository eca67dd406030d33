#include "platform/console.h"

#include <cstdio>
#include <vector>

#include "platform/line_editor.h"

namespace platform {

void Console::cprintf(const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        show_text(std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    show_text(std::string_view(big.data(), static_cast<std::size_t>(n)));
}

bool KeyboardConsole::kbhit() {
    exit_if_signalled();
    present();
    if (keys_.empty()) pump(false);
    return !keys_.empty();
}

void KeyboardConsole::discard_keys() {
    exit_if_signalled();
    do {
        keys_.clear();
        pump(false);
    } while (!keys_.empty());
}

int KeyboardConsole::next_key() {
    while (keys_.empty()) pump(true);
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

int KeyboardConsole::waiting_key() {
    // What one pump brought is all that was there, unless it says more may be waiting.
    if (keys_.empty() && more_input()) pump(false);
    return keys_.empty() ? -1 : next_key();
}

int KeyboardConsole::getch() {
    exit_if_signalled();
    present();
    return next_key();
}

std::string KeyboardConsole::read_line(std::size_t max_len) {
    exit_if_signalled();
    LineKeys keys{[this] { present(); }, [this] { return next_key(); },
                  [this] { return waiting_key(); }};
    std::string line;
    LineEditor::Result result = read_edited_line(screen_, history_, max_len, keys, &line);
    // What follows the line is drawn with it, at the next wait.
    line_ended_ = true;
    if (result == LineEditor::Result::kDone) return line;
    if (typed_) throw QuitKey{{1}};
    throw ProgramExit{1};
}

void KeyboardConsole::delay_ms(int ms) {
    exit_if_signalled();
    // The wait counts from its call, the end of a frame on the line: drawing is part of it.
    long long deadline = wait_start_us() + static_cast<long long>(ms) * 1000;
    present();
    while (!sleep_until_us(deadline)) take_wake();
    after_delay();
}

std::tm KeyboardConsole::local_time() {
    return local_time_now();
}

}  // namespace platform
