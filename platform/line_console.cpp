/*
 * Turns written text into whole lines on standard output and takes input a line at a time. Bytes
 * gather as glyphs in pending_, end_line() moves them to out_, and flush() writes out_ in one go,
 * so an unended line stays unseen until something ends it or read_line() sends it as a prompt.
 * Input runs from read_stdin() through input_ and next_line() to typed_text(), which gives code
 * page 437. The waits and reads are where a stop signal turns into ProgramExit.
 */
#include "platform/line_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace platform {

// Echo is off only when both ends are terminals, as the terminal then shows the typing itself.
LineConsole::LineConsole()
    : utf8_(output_is_utf8()), echo_(!(stdin_is_terminal() && stdout_is_terminal())) {
    catch_stop_signals();
}

LineConsole::~LineConsole() {
    if (!pending_.empty()) end_line();
    flush();
}

void LineConsole::glyph(unsigned char byte) {
    if (utf8_)
        append_utf8(pending_, cp437_to_unicode(byte));
    else
        pending_ += cp437_to_ascii(byte);
}

void LineConsole::end_line() {
    // With nothing but blanks, find_last_not_of() gives npos, and npos + 1 wraps to 0, so the
    // whole line goes. "ab  " gives 1 + 1 and keeps two bytes.
    pending_.erase(pending_.find_last_not_of(' ') + 1);
    bool empty = pending_.empty();
    if (!(empty && blank_)) out_ += pending_ + "\n";
    blank_ = empty;
    pending_.clear();
}

void LineConsole::show_text(std::string_view text) {
    for (char c : text) {
        // In "\n\r" the return finds pending_ empty and is dropped, so the pair ends one line.
        if (c == '\n' || (c == '\r' && !pending_.empty()))
            end_line();
        else if (c != '\r')
            glyph(static_cast<unsigned char>(c));
    }
}

void LineConsole::show_glyphs(std::string_view bytes) {
    for (char c : bytes) glyph(static_cast<unsigned char>(c));
}

void LineConsole::flush() {
    if (out_.empty()) return;
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    std::fflush(stdout);
    out_.clear();
}

void LineConsole::exit_if_signalled() const {
    if (stop_signal() != 0 && !exit_held()) throw ProgramExit{1};
}

int LineConsole::getch() {
    exit_if_signalled();
    flush();
    return ' ';
}

void LineConsole::press_any_key(const char* text) {
    std::string_view words = text;
    // Without that phrase find() gives npos, and substr() keeps the whole text.
    words = words.substr(0, words.find("Press any key"));
    show_text(words);
    if (!pending_.empty()) end_line();
    flush();
}

void LineConsole::delay_ms(int ms) {
    exit_if_signalled();
    flush();
    // The deadline is fixed once, so a sleep cut short by a signal resumes towards the same
    // moment. The cast comes before the product, which could overflow an int.
    long long deadline = monotonic_us() + static_cast<long long>(ms) * 1000;
    while (!sleep_until_us(deadline)) exit_if_signalled();
    exit_if_signalled();
}

namespace {

// The most of one line held: a command line is far shorter, and input that never ends a line
// (/dev/zero) must not fill the memory.
constexpr std::size_t kHeldMax = 4096;

}  // namespace

bool LineConsole::next_line(std::string* line) {
    while (true) {
        std::size_t end = input_.find('\n');
        if (skipping_) {
            input_.erase(0, end == std::string::npos ? input_.size() : end + 1);
            skipping_ = end == std::string::npos;
            // The newline was found, so what follows it may already be a whole line: look again
            // before reading more.
            if (!skipping_) continue;
        } else if (end == std::string::npos && input_.size() > kHeldMax) {
            *line = input_.substr(0, kHeldMax);
            input_.clear();
            skipping_ = true;
            return true;
        } else if (end != std::string::npos || (input_ended_ && !input_.empty())) {
            *line = input_.substr(0, end);
            input_.erase(0, end == std::string::npos ? input_.size() : end + 1);
            return true;
        }
        if (input_ended_) return false;
        // A read is never under an exit hold: a signal ends it.
        if (!wait_stdin()) throw ProgramExit{1};
        std::uint8_t buf[512];
        std::size_t n = read_stdin(buf, sizeof buf);
        if (n == 0) {
            // A terminal's end of input (Ctrl-D) is for this read only.
            if (stdin_is_terminal()) return false;
            input_ended_ = true;
        }
        input_.append(reinterpret_cast<const char*>(buf), n);
    }
}

namespace {

// The typed bytes as code page 437, without control bytes but the tab.
std::string typed_text(const std::string& raw, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80 || !utf8) {
            if (b >= 0x20 || b == '\t') out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::optional<char32_t> cp = next_code_point(raw, &i);
        // A byte that starts no valid character becomes one '?', and i must still move on or the
        // loop would not end.
        if (!cp) ++i;
        std::optional<std::uint8_t> c = cp ? unicode_to_cp437(*cp) : std::nullopt;
        out += c ? static_cast<char>(*c) : '?';
    }
    return out;
}

}  // namespace

std::string LineConsole::read_line(std::size_t max_len) {
    exit_if_signalled();
    bool prompt = !pending_.empty();
    // The prompt bypasses end_line(), so its trailing blank stays and no newline follows it.
    out_ += pending_;
    pending_.clear();
    flush();
    std::string raw;
    while (next_line(&raw)) {
        std::string line = typed_text(raw, utf8_);
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty()) continue;
        // Cut after the leading blanks are gone, so they do not count towards max_len.
        if (line.size() > max_len) line.resize(max_len);
        if (echo_) {
            show_text(line);
            end_line();
        }
        // The row holds the prompt or the answer, so an empty line written next is kept.
        blank_ = false;
        return line;
    }
    if (prompt) out_ += "\n";
    blank_ = false;
    throw QuitKey{{1}};
}

bool lines_by_default() {
    const char* term = std::getenv("TERM");
    return (term && std::strcmp(term, "dumb") == 0) || !stdin_is_terminal() ||
           !stdout_is_terminal();
}

}  // namespace platform
