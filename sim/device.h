#pragma once
// The simulated device: a ZUV module or JEX encoder as the console relies on it. It takes
// the console's frames byte by byte, checks their checksums, keeps its EEPROM (image and
// the two texts) and its command mode, and says what to send back. No I/O and no clock:
// the caller gives each byte's time and sends the replies.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

enum class Type { kZuv, kJex };

struct Eeprom {
    Bytes image;  // from byte 0 (0xFF) through its end marker
    std::string beacon;
    std::string morse;
};

Eeprom default_eeprom(Type type);
std::string to_text(const Eeprom& e);
std::optional<Eeprom> from_text(const std::string& text);

enum class Fault { kNone, kSilent, kGarbage, kTruncated, kOversize, kAnswerSecond };

struct Frame {
    Bytes bytes;       // the whole frame as it came on the line
    std::string name;  // "read request", "image message", ...
    bool checksum_ok = false;
};

class Device {
  public:
    Device(Eeprom eeprom, Fault fault) : eeprom_(std::move(eeprom)), fault_(fault) {}

    // Takes one byte that ended on the line at t_us. Returns the frames finished by it: a
    // good frame once its last byte is in, and the bytes of a frame that broke off (bad
    // checksum, cut short), once the line has been idle for longer than any frame's gap.
    std::vector<Frame> feed(std::uint8_t b, long long t_us);
    // What the device sends in answer to a frame (may be empty), and whether the answer
    // is sent as a burst instead of at the line's pace.
    Bytes answer(const Frame& f, bool* burst);

    // The fault from the next frame on.
    void set_fault(Fault fault) { fault_ = fault; }
    const Eeprom& eeprom() const { return eeprom_; }
    bool command_mode() const { return command_mode_; }
    bool eeprom_changed() { return std::exchange(dirty_, false); }
    // A position report as a tracker sends it on the air, outside command mode.
    std::string chatter_line() const;

  private:
    Bytes config_reply() const;
    static Bytes text_reply(const std::string& text);

    Eeprom eeprom_;
    Fault fault_;
    Bytes pending_;
    long long last_us_ = 0;
    bool command_mode_ = false;
    bool dirty_ = false;
    int reads_ = 0;
};

}  // namespace sim
