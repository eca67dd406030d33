#include "console/dialogue.h"

#include <string>

#include "console/session.h"

namespace zuv {

int16 COM_change(Session& s, int16 comport) {
    std::string why = open_port(s.link, comport);
    s.port_status = why;
    s.con.discard_keys();
    send_attention(s.link);
    s.con.cprintf("\n\rReading hardware configuration from COM%d ...  ", comport);
    if (!why.empty()) s.con.put_glyphs(why);
    ReadResult got = read_or_default(s.transfer());
    if (why.empty()) tell_read(s, got);
    return got == ReadResult::kRead ? 0 : 1;
}

void tell_read(Session& s, ReadResult got) {
    if (got != ReadResult::kRead && got != ReadResult::kNoReply) s.port_status = read_failure(got);
}

int16 COM_find(Session& s) {
    if (COM_change(s, 1) == 0) return 1;
    if (COM_change(s, 2) == 0) return 2;
    s.con.cputs("\n\n\rUnable to detect module on either COM port.\n\r");
    s.con.cputs("Ensure device is connected and powered.\n\rUse \"com\" command ");
    s.con.cputs("to select a COM port.\n\n\r");
    s.con.press_any_key("Press any key to continue ...  ");
    // The search ends on COM1, so that the port shown and the port open agree.
    s.port_status = open_port(s.link, 1);
    return 1;
}

const char* read_failure(ReadResult result) {
    switch (result) {
        case ReadResult::kRead:
            return "";
        case ReadResult::kNoReply:
            break;
        case ReadResult::kShort:
            return "the device's reply stopped short";
        case ReadResult::kBad:
            return "the device's reply could not be understood";
        case ReadResult::kTextShort:
            return "a text the device was asked for did not come whole";
        case ReadResult::kLate:
            return "the device answers late: a reply of an earlier request came";
    }
    return "no device answered";
}

ReadResult telling(ReadResult a, ReadResult b) {
    return a == ReadResult::kNoReply ? b : a;
}

namespace {

void tell_replaced_morse(platform::Console& con, const std::string& text) {
    con.cputs("\n\r   CW ID string is limited to characters with ASCII values\n\r");
    con.cputs("   in the range (32, 44-90) decimal.  New string as follows:\n\r");
    con.cputs("       \"");
    con.put_glyphs(text);
    con.cputs("\"\n\n\r");
}

}  // namespace

void tell(platform::Console& con, const EditOutcome& outcome) {
    using Why = EditOutcome::Why;
    switch (outcome.why) {
        case Why::kNeedsBeacon:
            con.cputs("Beacon interval (B) must be non-zero to set beacon text (BT).\n\r");
            break;
        case Why::kBeaconFormat:
            con.cputs("Command format:  BText <text>\n\r");
            break;
        case Why::kNeedsMorse:
            con.cputs("CWid interval (CW) must be non-zero to set CWIdtext.\n\r");
            break;
        case Why::kMorseFormat:
            con.cputs("Command format:  CWIdtext <text>\n\r");
            break;
        case Why::kMorseReplaced:
            tell_replaced_morse(con, outcome.taken);
            break;
        default:
            // The console says nothing of what the other edits clamp or ignore.
            return;
    }
    con.press_any_key();
}

}  // namespace zuv
