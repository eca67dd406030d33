#include "link/trace.h"

#include <cerrno>
#include <cstring>

#include "link/framing.h"
#include "platform/clock.h"

namespace zuv {

bool Trace::open(const std::string& path, std::string* why) {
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
    if (bytes.empty()) {
        std::fprintf(file_, "%s %s %s %s\n", platform::time_of_day_ms().c_str(), port, dir,
                     name.c_str());
        std::fflush(file_);
        return;
    }
    std::fprintf(file_, "%s %s %s %-20s |", platform::time_of_day_ms().c_str(), port, dir,
                 name.c_str());
    for (byte b : bytes) std::fprintf(file_, " %02X", b);
    std::fputs(" | ", file_);
    for (byte b : bytes) std::fputc(b >= 0x20 && b < 0x7F ? b : '.', file_);
    std::fputc('\n', file_);
    std::fflush(file_);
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
