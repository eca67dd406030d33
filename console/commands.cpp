#include "console/commands.h"

#include <array>

#include "config/edit.h"
#include "console/command_table.h"
#include "console/dialogue.h"
#include "console/module_commands.h"
#include "console/session.h"

namespace zuv {
namespace {

using Handler = void (*)(Session&);
using EditHandler = void (*)(Edit);

// The one place where the console meets the edits: it runs one and tells what it left.
template <EditHandler F>
void edit(Session& s) {
    EditOutcome outcome;
    F(Edit{s.st, s.line, outcome});
    tell(s.con, outcome);
}

std::array<Handler, kCommandCount + 1> make_handlers() {
    std::array<Handler, kCommandCount + 1> h{};
    h[kCmdB] = edit<B_command>;
    h[kCmdBT] = edit<BT_command>;
    h[kCmdTXDP] = edit<TXDP_command>;
    h[kCmdKESTRAN] = KESTRAN_command;
    h[kCmdCW] = edit<CW_command>;
    h[kCmdCWI] = edit<CWI_command>;
    h[kCmdDISP] = DISP_command;
    h[kCmdGPS] = GPS_command;
    h[kCmdH] = H_command;
    h[kCmdINIT] = INIT_command;
    h[kCmdMYC] = edit<MYC_command>;
    h[kCmdMYS] = edit<MYS_command>;
    h[kCmdPER] = edit<PER_command>;
    h[kCmdPERM] = PERM_cmd;
    h[kCmdPOS] = edit<POS_command>;
    h[kCmdPTT] = edit<PTT_command>;
    h[kCmdQ] = Q_command;
    h[kCmdRESET] = RESET_command;
    h[kCmdTELE] = edit<TELE_command>;
    h[kCmdTXD] = edit<TXD_command>;
    h[kCmdVIA] = edit<VIA_command>;
    h[kCmdAUTO] = edit<AUTO_command>;
    h[kCmdMODE] = edit<MODE_command>;
    h[kCmdQUIET] = edit<QUIET_command>;
    h[kCmdBLINK] = BLINK_command;
    h[kCmdCOM] = COM_command;
    h[kCmdSTR] = edit<STR_command>;
    return h;
}

const std::array<Handler, kCommandCount + 1> kHandlers = make_handlers();

}  // namespace

void run_command(Session& s, int16 fn) {
    if (fn < 1 || fn > kCommandCount) return;
    kHandlers[static_cast<std::size_t>(fn)](s);
}

}  // namespace zuv
