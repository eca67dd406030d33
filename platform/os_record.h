#pragma once
// Room inside an interface class for a record of the operating system (the saved modes of a
// terminal or a serial device), so that the interface header names no OS header. Only the
// implementation, which has the OS header, names the record's type.
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace platform {

class OsRecord {
  public:
    template <class T>
    void store(const T& record) {
        fits<T>();
        std::memcpy(bytes_, &record, sizeof record);
    }
    template <class T>
    T load() const {
        fits<T>();
        T record{};
        std::memcpy(&record, bytes_, sizeof record);
        return record;
    }

  private:
    // Large enough for a termios record on the POSIX systems we know (60 bytes on Linux, 72 on
    // macOS) and for a Windows DCB.
    static constexpr std::size_t kSize = 128;

    template <class T>
    static constexpr void fits() {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kSize);
    }

    unsigned char bytes_[kSize]{};
};

}  // namespace platform
