#pragma once
// The configuration record: the module image as it travels on the link, the beacon and
// CW ID texts, and the int members that mirror the image bytes the screen shows and the
// commands edit. Also the built-in default image and the bookkeeping of unsaved edits.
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
constexpr int16 kFlagPttLow = 0x02;
constexpr int16 kFlagJex = 0x04;
constexpr int16 kFlagTwoChannels = 0x08;

// The symbol table byte (image byte 21): '/' the primary table, '\' the alternate table, a
// digit or capital letter an overlay on an alternate-table symbol. Any other byte names no
// table.
enum class SymbolTable : int16 { kPrimary = 0, kAlternate = 1, kOverlay = 2, kInvalid = -1 };

constexpr SymbolTable symbol_table_kind(char t) {
    if (t == '/') return SymbolTable::kPrimary;
    if (t == '\\') return SymbolTable::kAlternate;
    if ((t >= '0' && t <= '9') || (t >= 'A' && t <= 'Z')) return SymbolTable::kOverlay;
    return SymbolTable::kInvalid;
}

// symHL of a table byte. A byte that names no table becomes '/', so that what the screen
// shows is what the device holds after a write and what the next read gives.
int16 settle_symbol_table(char& table);

// TX delays are typed in units of 10 ms and held in sync characters of 20/3 ms. Typed
// units become sync characters by this factor, rounded up; below 170 units, where the
// result still fits a byte, it gives what 1.5 gives.
constexpr double kSyncPerTenMs = 1.499999;
constexpr int kSyncMsNumerator = 20;
constexpr int kSyncMsDenominator = 3;

// A delay in sync characters as the screen shows it, in whole milliseconds.
constexpr int sync_to_ms(int16 sync_chars) {
    return sync_chars * kSyncMsNumerator / kSyncMsDenominator;
}

constexpr std::size_t kImageSize = 200;
constexpr std::size_t kTextSize = 200;

struct config {
    std::array<byte, kImageSize> cmsg{};
    std::array<char, kTextSize> btext{};
    std::array<char, kTextSize> mtext{};
    char symbol = 0;
    char symtable = 0;
    int16 auto1 = 0;
    int16 quiet1 = 0;
    int16 txsync = 0;
    int16 dtime0 = 0;
    int16 flag1 = 0;
    int16 beacon = 0;
    int16 morse = 0;
    int16 tele = 0;
    int16 posit = 0;
    int16 txdp = 0;
};

// The built-in default image: 80 bytes, of which bytes 0 to 30 carry the image.
extern const std::array<byte, 80> cfg;

// Unpacks the image bytes of c->cmsg into the int members, symbol and symtable.
void simply_parse(config* c);

// The default load: cfg into the image up to its end marker, then simply_parse. What the
// image held behind the marker and both texts stay as they were.
void load_default(config& c);

// The configuration as the console holds it: the record, the edit flags, the change marks
// and the values derived from the image.
struct ConfigState {
    config hardware{};
    int16 cflag = 0;
    int16 bflag = 0;
    int16 mflag = 0;
    // One change mark per command number; there is no command 0.
    std::array<int16, kCommandCount + 1> changed{};
    int16 zuv_or_jex = 0;  // 0 ZUV module, 1 JEX encoder
    int16 ad25 = 5;
    int16 symHL = 0;  // 0 primary, 1 alternate, 2 overlay
    int16 num_hops = 0;

    void clear_changed() { changed.fill(0); }
    void clear_edit_state() {
        cflag = bflag = mflag = 0;
        clear_changed();
    }
    // What a write would send that the device does not hold yet.
    bool unsaved() const {
        return cflag || (bflag && hardware.beacon) || (mflag && hardware.morse);
    }
};

}  // namespace zuv
