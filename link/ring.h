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

    void clear() { head_ = tail_ = 0; }
    // Stores a received byte; false when the ring was full and the byte was dropped.
    bool put(byte b) {
        int next = (head_ + 1) % kSize;
        if (next == tail_) return false;
        bytes_[static_cast<std::size_t>(head_)] = b;
        head_ = static_cast<int16>(next);
        return true;
    }
    int16 count() const {
        int n = head_ - tail_;
        return static_cast<int16>(n < 0 ? n + kSize : n);
    }
    // The oldest byte, or 0 when none waits.
    byte take() {
        if (tail_ == head_) return 0;
        byte b = bytes_[static_cast<std::size_t>(tail_)];
        tail_ = static_cast<int16>((tail_ + 1) % kSize);
        return b;
    }

  private:
    std::array<byte, kSize> bytes_{};
    int16 head_ = 0;
    int16 tail_ = 0;
};

}  // namespace zuv
