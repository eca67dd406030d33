/*
 * Appends one line of text to a file for each frame sent, chunk received or event noted. All three
 * go through one formatter, which does nothing while no file is open. A failed write does not stop
 * the caller: its reason is kept for error() to return.
 */
#include "link/trace.h"

#include <cerrno>
#include <cstring>

#include "link/messages.h"
#include "platform/clock.h"

namespace zuv {

bool Trace::open(const std::string& path, std::string* why) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) *why = "cannot open " + path + ": " + std::strerror(errno);
    return file_ != nullptr;
}

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

void Trace::line(const char* dir, const char* port, const std::string& name,
                 std::span<const byte> bytes) {
    if (!file_) return;
    std::string text = platform::time_of_day_ms() + " " + port + " " + dir + " ";
    // A note has no bytes and so gets no hex or character columns. Bytes FF 04 41 would end the
    // line as "FF 04 41 | ..A".
    if (bytes.empty()) {
        text += name;
    } else {
        char field[32];
        std::snprintf(field, sizeof field, "%-20s |", name.c_str());
        text += field;
        for (byte b : bytes) {
            std::snprintf(field, sizeof field, " %02X", b);
            text += field;
        }
        text += " | ";
        for (byte b : bytes) text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
    }
    text += '\n';
    // The units of --apply share one trace: a line goes out whole, in one write.
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared so that a leftover errno is not reported as the cause; the first failure is the one
    // kept.
    errno = 0;
    bool written = std::fputs(text.c_str(), file_) >= 0 && std::fflush(file_) == 0;
    if (!written && error_.empty())
        error_ = "cannot write " + path_ + ": " + (errno ? std::strerror(errno) : "a write failed");
}

std::string Trace::error() {
    // Lines from other threads may be setting the text, so it is copied under their lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void Trace::sent(std::span<const byte> frame, const char* port) {
    line("->", port, message_name(frame), frame);
}

void Trace::received(std::span<const byte> bytes, const char* port) {
    line("<-", port, "received", bytes);
}

void Trace::note(const std::string& text, const char* port) {
    line("--", port, text, {});
}

}  // namespace zuv
