#pragma once
// The device's configuration: the module image as it travels on the link and the beacon and
// CW ID texts, with typed accessors to the image's bytes. Also the built-in default image and
// the bookkeeping of unsaved edits.
#include <array>
#include <cstdint>

#include "config/command_numbers.h"
#include "platform/types.h"

namespace zuv {

// Positions in the module image.
namespace img {
constexpr int kAuto = 4;
constexpr int kQuiet = 5;
constexpr int kTxsync = 6;
constexpr int kPer = 7;
constexpr int kFlags = 8;
constexpr int kBeacon = 9;
constexpr int kMorse = 10;
constexpr int kTele = 11;
constexpr int kPosit = 12;
constexpr int kTxdp = 14;
constexpr int kFilter = 15;  // five characters
constexpr int kFilterLen = 5;
constexpr int kSymbol = 20;
constexpr int kSymtable = 21;
constexpr int kEntry0 = 22;  // own call sign; hop k at kEntry0 + 8k
constexpr int kEntryLen = 8;
constexpr int kCallLen = 6;
constexpr int kSsid = 6;  // offsets inside an entry
constexpr int kCont = 7;
constexpr int kPathCont = kEntry0 + kCont;  // byte 29
constexpr int kMaxHopsZuv = 8;
constexpr int kMaxHopsJex = 7;

// First byte of address entry k.
constexpr int entry(int k) {
    return kEntry0 + kEntryLen * k;
}
// Where the end marker sits for a path of n hops.
constexpr int end_marker(int n) {
    return entry(n + 1);
}
}  // namespace img

constexpr byte kMarker = 0xFF;  // start byte and end marker of every message

// Bits of the flag byte.
constexpr int kFlagPttLow = 0x02;
constexpr int kFlagJex = 0x04;
constexpr int kFlagTwoChannels = 0x08;

// The symbol table byte (image byte 21): '/' the primary table, '\' the alternate table, a
// digit or capital letter an overlay on an alternate-table symbol. Any other byte names no
// table.
enum class SymbolTable : unsigned char { kPrimary, kAlternate, kOverlay, kInvalid };

constexpr SymbolTable symbol_table_kind(char t) {
    if (t == '/') return SymbolTable::kPrimary;
    if (t == '\\') return SymbolTable::kAlternate;
    if ((t >= '0' && t <= '9') || (t >= 'A' && t <= 'Z')) return SymbolTable::kOverlay;
    return SymbolTable::kInvalid;
}

// A table byte as the console takes it: one that names no table is '/', so that what the
// screen shows is what the device holds after a write and what the next read gives.
constexpr char settled_table(char t) {
    return symbol_table_kind(t) == SymbolTable::kInvalid ? '/' : t;
}

// TX delays are typed in units of 10 ms and held in sync characters of 20/3 ms. Typed
// units become sync characters by this factor, rounded up; below 170 units, where the
// result still fits a byte, it gives what 1.5 gives.
constexpr double kSyncPerTenMs = 1.499999;
constexpr int kSyncMsNumerator = 20;
constexpr int kSyncMsDenominator = 3;

// A delay in sync characters as the screen shows it, in whole milliseconds.
constexpr int sync_to_ms(int sync_chars) {
    return sync_chars * kSyncMsNumerator / kSyncMsDenominator;
}

constexpr std::size_t kImageSize = 200;
constexpr std::size_t kTextSize = 200;

enum class DeviceType : unsigned char { kZuv, kJex };

using Text = std::array<char, kTextSize>;

// The device's configuration: the module image as it travels on the link, and the two texts.
// The image is the one store of every setting; the accessors read and write its bytes.
struct DeviceConfig {
    std::array<byte, kImageSize> image{};
    Text beacon_text{};
    Text cw_id_text{};

    int at(int pos) const { return image[static_cast<std::size_t>(pos)]; }
    void set(int pos, int value) {
        image[static_cast<std::size_t>(pos)] = static_cast<byte>(value & 0xFF);
    }
    int flags() const { return at(img::kFlags); }
    bool flag(int mask) const { return (at(img::kFlags) & mask) != 0; }
    void set_flag(int mask, bool on) {
        set(img::kFlags, on ? at(img::kFlags) | mask : at(img::kFlags) & ~mask);
    }

    int auto_interval() const { return at(img::kAuto); }
    int quiet_time() const { return at(img::kQuiet); }
    int tx_delay() const { return at(img::kTxsync); }  // in sync characters
    int period() const { return at(img::kPer); }
    int beacon() const { return at(img::kBeacon); }
    int cw_id() const { return at(img::kMorse); }
    int telemetry() const { return at(img::kTele); }
    int position() const { return at(img::kPosit); }
    int ptt_release_delay() const { return at(img::kTxdp); }  // in sync characters
    void set_beacon(int n) { set(img::kBeacon, n); }
    void set_cw_id(int n) { set(img::kMorse, n); }

    bool ptt_active_low() const { return flag(kFlagPttLow); }
    int analog_channels() const { return flag(kFlagTwoChannels) ? 2 : 5; }
    DeviceType device_type() const { return flag(kFlagJex) ? DeviceType::kJex : DeviceType::kZuv; }

    char symbol() const { return static_cast<char>(at(img::kSymbol)); }
    // The table as the console shows it: one the device does not take is the primary.
    char symbol_table_byte() const { return settled_table(static_cast<char>(at(img::kSymtable))); }
    SymbolTable symbol_table() const { return symbol_table_kind(symbol_table_byte()); }

    // The hops of the path: none when entry 0 says no path follows, else up to the one whose
    // continuation byte ends it.
    int hop_count() const;
};

// The built-in default image: 80 bytes, of which bytes 0 to 30 carry the image.
extern const std::array<byte, 80> kDefaultImage;

// The path as VIA writes it, cut to what the type takes: 1 or 3 in byte 29, 1 between
// hops, 0 on the last, the end marker after it. Hops are counted up to max_hops.
void settle_path(DeviceConfig& c, int max_hops);
int max_hops(DeviceType type);

// The default load: kDefaultImage into the image up to its end marker. What the image held
// behind the marker and both texts stay as they were.
void load_default(DeviceConfig& c);

// The configuration as the console holds it: the device's configuration, what of it is
// edited and not written yet, and the device type.
struct ConfigState {
    DeviceConfig device{};
    bool image_unsaved = false;
    bool beacon_text_unsaved = false;
    bool cw_id_text_unsaved = false;
    // One mark per command number, for the items the screen shows unsaved; no command 0.
    std::array<bool, kCommandCount + 1> unsaved_items{};
    // The image's own after a read; after a default load it stays what it was.
    DeviceType type = DeviceType::kZuv;

    bool jex() const { return type == DeviceType::kJex; }
    void clear_unsaved_items() { unsaved_items.fill(false); }
    void clear_edit_state() {
        image_unsaved = beacon_text_unsaved = cw_id_text_unsaved = false;
        clear_unsaved_items();
    }
    // What a write would send that the device does not hold yet.
    bool unsaved() const {
        return image_unsaved || (beacon_text_unsaved && device.beacon() != 0) ||
               (cw_id_text_unsaved && device.cw_id() != 0);
    }
};

}  // namespace zuv
