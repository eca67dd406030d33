#pragma once
// The line trace of --trace FILE: every byte sent and received, with the time of day to the
// millisecond, the direction, hex and printable form, and the name of each message sent.
// With no trace the driver holds a null pointer and does nothing more. Drivers on several
// threads may share one trace.
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

#include "config/config.h"

namespace zuv {

class Trace {
  public:
    // Appends to path; false, with the reason in *why, when it cannot be opened.
    bool open(const std::string& path, std::string* why);
    ~Trace();
    bool is_open() const { return file_ != nullptr; }

    void sent(std::span<const byte> frame, const char* port);
    void received(std::span<const byte> bytes, const char* port);
    void note(const std::string& text, const char* port);
    // "cannot write PATH: REASON" once a line could not be written; empty while all were.
    std::string error();

  private:
    void line(const char* dir, const char* port, const std::string& name,
              std::span<const byte> bytes);
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string error_;
    std::mutex mutex_;
};

}  // namespace zuv
