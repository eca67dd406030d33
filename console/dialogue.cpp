#include "console/dialogue.h"

#include <string>

#include "console/session.h"

namespace zuv {

int16 COM_change(Session& s, int16 comport) {
    std::string why = open_port(s.link, comport);
    s.con.discard_keys();
    send_attention(s.link);
    s.con.cprintf("\n\rReading hardware configuration from COM%d ...  ", comport);
    if (!why.empty()) s.con.put_glyphs(why);
    return read_or_default(s.transfer()) == ReadResult::kRead ? 0 : 1;
}

int16 COM_find(Session& s) {
    if (COM_change(s, 1) == 0) return 1;
    if (COM_change(s, 2) == 0) return 2;
    s.con.cputs("\n\n\rUnable to detect module on either COM port.\n\r");
    s.con.cputs("Ensure device is connected and powered.\n\rUse \"com\" command ");
    s.con.cputs("to select a COM port.\n\n\r");
    s.con.press_any_key("Press any key to continue ...  ");
    // The search ends on COM1, so that the port shown and the port open agree.
    open_port(s.link, 1);
    return 1;
}

}  // namespace zuv
