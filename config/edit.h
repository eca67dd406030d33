#pragma once
// The parameter commands: each edits the record under one rule. A command that does not
// apply to the device type does nothing; otherwise it computes and clamps the value, stores
// it in its image byte, sets its edit flag and marks its item.
// None of them talks to the device or to the operator: each leaves in its outcome what it
// did with the line, and the console tells the operator what is meant for the operator.
#include <string>
#include <utility>

#include "config/command_line.h"
#include "config/config.h"

namespace zuv {

// What an edit did with the line. The console tells the operator only of the reasons the
// text commands give (kNeedsBeacon to kMorseReplaced); a file's checker takes a line only
// when it was stored.
struct EditOutcome {
    enum class Result {
        kStored,   // the value as typed
        kDefault,  // no value given: the setting's default
        kClamped,  // another value than the one typed, or only part of the line: see why
        kIgnored,  // nothing taken: see why
    };
    enum class Why {
        kNone,
        kLargest,         // above the largest value, taken
        kSmallest,        // below the smallest value, taken
        kNotWholeNumber,  // characters after the number, dropped
        kNoNumber,        // no number where one was wanted: the old value kept
        kExtraValues,     // values after the ones the setting takes, dropped
        kOtherType,       // the setting is not one of this device type
        kSsidRange,       // an SSID beyond 0 to 15
        kNoSsid,          // a dash with no SSID after it: SSID 0
        kCallTooLong,     // a call sign over six characters: cut, and its SSID dropped
        kUnsendableByte,  // 0xFF, which would end a message, taken as '?'
        kNotAHop,         // a value that cannot be a hop (no letter or digit first), skipped
        kTooManyHops,     // hops beyond what the type takes, dropped
        kNoHop,           // no value that can be a hop: the path kept
        kNoTable,         // a symbol with no table, or one the device does not take: '/'
        kSymbolTooLong,   // characters after the symbol's two, dropped
        kFilterCut,       // a filter over five characters, cut
        kFilterPadded,    // a filter under five characters, padded with '?'
        kChannels,        // JEX analog channels other than 2 or 5: the nearer taken
        kPttSelection,    // a PTT selection other than 0 or 1: 0 taken
        kUnknownType,     // no device type: ZUV taken
        kBlankText,       // blanks alone after the space: the text kept
        kBeaconTextCut,   // a beacon text over 80 characters, cut
        kMorseTextCut,    // a CW ID text over 12 characters, cut
        // The ones the console tells the operator.
        kNeedsBeacon,    // BT ignored: the beacon interval is 0
        kBeaconFormat,   // BT ignored: no space on the line
        kNeedsMorse,     // CWI ignored: the CW ID interval is 0
        kMorseFormat,    // CWI ignored: no space on the line
        kMorseReplaced,  // CWI took its text with the characters it cannot send replaced
    };
    Result result = Result::kStored;
    Why why = Why::kNone;
    // Clamped: the value taken in place of the one typed, as a line gives it (the number,
    // call sign, filter, symbol, type or text); empty where the reason says it all.
    std::string taken;
};

struct Edit {
    ConfigState& st;
    CommandLine& line;
    EditOutcome& outcome;

    DeviceConfig& hw() { return st.device; }
    bool jex() const { return st.jex(); }
    // Sets the image's edit flag and marks the item of the command being run.
    void mark() {
        st.image_unsaved = true;
        mark(line.command);
    }
    void mark(int item) { st.unsaved_items[static_cast<std::size_t>(item)] = true; }
    // The first reason found is the one kept, with the value taken.
    void ignored(EditOutcome::Why why) { note(EditOutcome::Result::kIgnored, why, {}); }
    void clamped(EditOutcome::Why why, std::string taken = {}) {
        note(EditOutcome::Result::kClamped, why, std::move(taken));
    }
    void defaulted() { outcome.result = EditOutcome::Result::kDefault; }

  private:
    void note(EditOutcome::Result result, EditOutcome::Why why, std::string taken) {
        if (outcome.why != EditOutcome::Why::kNone) return;
        outcome.result = result;
        outcome.why = why;
        outcome.taken = std::move(taken);
    }
};

// A byte that would end a message early (0xFF) becomes '?'.
inline byte image_safe(char c) {
    return static_cast<byte>(c) == 0xFF ? static_cast<byte>('?') : static_cast<byte>(c);
}

// Timing and interval commands.
void B_command(Edit e);
void CW_command(Edit e);
void PER_command(Edit e);
void POS_command(Edit e);
void AUTO_command(Edit e);
void QUIET_command(Edit e);
void TELE_command(Edit e);
void TXD_command(Edit e);
void TXDP_command(Edit e);
void PTT_command(Edit e);

// Call sign, path, symbol and NMEA filter.
void MYC_command(Edit e);
void VIA_command(Edit e);
void MYS_command(Edit e);
void STR_command(Edit e);
// Reads "CALL[-n]" into the address entry at entry[0..6]; kNone when it took the token as
// typed, else why not.
EditOutcome::Why read_call_sign(const char* token, byte* entry);

// Texts and the device type.
void BT_command(Edit e);
void CWI_command(Edit e);
void MODE_command(Edit e);
// Blanks every character a CW ID cannot send; true when there was one.
bool fix_morse(char* text);

}  // namespace zuv
