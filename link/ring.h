#pragma once
// The receive ring of a port: 2048 slots, of which one always stays free, so at most 2047
// bytes wait. When it is full the newest byte is dropped and the oldest are kept.
#include <array>
#include <cstdint>

#include "platform/types.h"

namespace zuv {

class Ring {
  public:
    static constexpr int kSize = 2048;

    void clear() { BUFHEAD = BUFTAIL = 0; }
    // Stores a received byte; false when the ring was full and the byte was dropped.
    bool put(byte b) {
        int next = (BUFHEAD + 1) % kSize;
        if (next == BUFTAIL) return false;
        BUFFER[static_cast<std::size_t>(BUFHEAD)] = b;
        BUFHEAD = static_cast<int16>(next);
        return true;
    }
    int16 count() const {
        int n = BUFHEAD - BUFTAIL;
        return static_cast<int16>(n < 0 ? n + kSize : n);
    }
    // The oldest byte, or 0 when none waits.
    byte take() {
        if (BUFTAIL == BUFHEAD) return 0;
        byte b = BUFFER[static_cast<std::size_t>(BUFTAIL)];
        BUFTAIL = static_cast<int16>((BUFTAIL + 1) % kSize);
        return b;
    }

  private:
    std::array<byte, kSize> BUFFER{};
    int16 BUFHEAD = 0;
    int16 BUFTAIL = 0;
};

}  // namespace zuv
