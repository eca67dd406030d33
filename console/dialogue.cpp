#include "console/dialogue.h"

#include <string>

#include "files/config_file.h"
#include "console/session.h"

namespace zuv {

namespace {

// The console's find: the default image where no device answers, and each port named as
// it is read.
FindHow console_find(Session& s) {
    auto opened = [&s](int16, const std::string& why) {
        s.port_status = why;
        s.con.discard_keys();
    };
    auto reading = [&s](int16 comport, const std::string& why) {
        s.con.cprintf("\n\rReading hardware configuration from COM%d ...  ", comport);
        if (!why.empty()) s.con.put_glyphs(why);
    };
    return FindHow{true, opened, reading};
}

// Of a find, what stays below the prompt: why the last port could not be opened, else
// what came instead of a whole reply.
void tell_found(Session& s, const Found& found) {
    if (found.why.empty()) tell_read(s, found.result);
}

}  // namespace

int16 COM_change(Session& s, int16 comport) {
    Found found = find_device(s.transfer(), comport, console_find(s));
    tell_found(s, found);
    return found.answered() ? 0 : 1;
}

void tell_read(Session& s, ReadResult got) {
    if (got != ReadResult::kRead && got != ReadResult::kNoReply) s.port_status = read_failure(got);
}

int16 COM_find(Session& s) {
    Found found = find_device(s.transfer(), 0, console_find(s));
    tell_found(s, found);
    if (found.answered()) return found.comport;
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

std::string not_confirmed(const WriteOutcome& outcome) {
    using What = WriteOutcome::What;
    if (outcome.what == What::kHeldOtherwise)
        return "the device holds other values for " + outcome.items;
    if (outcome.what == What::kNoAnswer) return "no answer from the device";
    return read_failure(outcome.read);
}

// Control bytes of a path are shown escaped, so that a message stays one line of text.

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
