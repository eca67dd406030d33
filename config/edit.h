#pragma once
// The parameter commands: each edits the record under one rule. A command that does not
// apply to the device type does nothing; otherwise it computes and clamps the value, stores
// it in its image byte, sets its edit flag and marks its item.
// None of them talks to the device or to the operator: what the operator is to be told is
// left in the outcome, and the console tells it.
#include <string>

#include "config/command_line.h"
#include "config/config.h"

namespace zuv {

// What an edit left for the operator. Only the text commands leave anything.
struct EditOutcome {
    enum class What {
        kNothing,
        kNeedsBeacon,    // BT refused: the beacon interval is 0
        kBeaconFormat,   // BT refused: no space on the line
        kNeedsMorse,     // CWI refused: the CW ID interval is 0
        kMorseFormat,    // CWI refused: no space on the line
        kMorseReplaced,  // CWI took its text with the characters it cannot send replaced
    };
    What what = What::kNothing;
    std::string text;  // kMorseReplaced: the text as taken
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
    void tell(EditOutcome::What what) { outcome.what = what; }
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
// Reads "CALL[-n]" into the address entry at entry[0..6].
void read_call_sign(const char* token, byte* entry);

// Texts and the device type.
void BT_command(Edit e);
void CWI_command(Edit e);
void MODE_command(Edit e);
// Blanks every character a CW ID cannot send; true when there was one.
bool fix_morse(char* text);

}  // namespace zuv
