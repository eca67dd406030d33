#pragma once
// Keys as the console reads them, and the decoder that turns the bytes a terminal sends into
// keys. A printable key is its code page 437 byte; editing keys have values above 255.
// The decoder is a function of the bytes and the time they arrived: it reads no clock.
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

enum Key : int {
    kKeyEnter = '\r',
    kKeyUp = 0x101,
    kKeyDown,
    kKeyLeft,
    kKeyRight,
    kKeyHome,
    kKeyEnd,
    kKeyDelete,
    kKeyUnknown,  // a recognised escape sequence that the console has no use for
};

class KeyDecoder {
  public:
    // A lone ESC becomes the Escape key when nothing follows it within this time.
    static constexpr long kEscTimeoutMs = 50;

    // Feeds one byte received at time now_ms.
    void feed(std::uint8_t byte, long now_ms);
    // Call when no byte came: finishes a lone ESC whose time is up.
    void tick(long now_ms);
    // Milliseconds until tick() has work, or -1 when nothing is pending.
    long pending_timeout(long now_ms) const;

    bool has_key() const { return !keys_.empty(); }
    int pop_key();
    void clear() {
        keys_.clear();
        seq_.clear();
        utf8_.clear();
    }

  private:
    void finish_sequence();
    void feed_utf8(std::uint8_t byte);

    std::deque<int> keys_;
    std::string seq_;  // escape sequence being collected, starting with ESC
    long seq_start_ = 0;
    std::string utf8_;  // the bytes of a UTF-8 character being collected
};

}  // namespace platform
