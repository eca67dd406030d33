#include "console/commands.h"

#include <array>
#include <iterator>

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

struct Binding {
    Command number;
    Handler run;
    EditHandler edit = nullptr;  // the edit the handler runs, for a setting
};

// The handler column of the command table.
constexpr Binding kBindings[] = {
    {kCmdB, edit<B_command>, B_command},
    {kCmdBT, edit<BT_command>, BT_command},
    {kCmdTXDP, edit<TXDP_command>, TXDP_command},
    {kCmdKESTRAN, KESTRAN_command},
    {kCmdCW, edit<CW_command>, CW_command},
    {kCmdCWI, edit<CWI_command>, CWI_command},
    {kCmdDISP, DISP_command},
    {kCmdGPS, GPS_command},
    {kCmdH, H_command},
    {kCmdINIT, INIT_command},
    {kCmdMYC, edit<MYC_command>, MYC_command},
    {kCmdMYS, edit<MYS_command>, MYS_command},
    {kCmdPER, edit<PER_command>, PER_command},
    {kCmdPERM, PERM_cmd},
    {kCmdPOS, edit<POS_command>, POS_command},
    {kCmdPTT, edit<PTT_command>, PTT_command},
    {kCmdQ, Q_command},
    {kCmdRESET, RESET_command},
    {kCmdTELE, edit<TELE_command>, TELE_command},
    {kCmdTXD, edit<TXD_command>, TXD_command},
    {kCmdVIA, edit<VIA_command>, VIA_command},
    {kCmdAUTO, edit<AUTO_command>, AUTO_command},
    {kCmdMODE, edit<MODE_command>, MODE_command},
    {kCmdQUIET, edit<QUIET_command>, QUIET_command},
    {kCmdBLINK, BLINK_command},
    {kCmdCOM, COM_command},
    {kCmdSTR, edit<STR_command>, STR_command},
};

// Checked by number: under the sanitizers a function's address is no constant to compare.
constexpr bool every_row_bound_once() {
    for (const CommandRow& r : kCommands) {
        int bindings = 0;
        for (const Binding& b : kBindings) bindings += b.number == r.number;
        if (bindings != 1) return false;
    }
    return std::size(kBindings) == std::size(kCommands);
}
static_assert(every_row_bound_once(), "a handler for every row of the command table");

using Handlers = std::array<Handler, kCommandCount + 1>;

constexpr Handlers make_handlers() {
    Handlers h{};
    for (const Binding& b : kBindings) h[static_cast<std::size_t>(b.number)] = b.run;
    return h;
}

constexpr Handlers kHandlers = make_handlers();

EditHandler edit_of(int16 fn) {
    for (const Binding& b : kBindings)
        if (b.number == fn) return b.edit;
    return nullptr;
}

}  // namespace

void run_command(Session& s, int16 fn) {
    if (fn < 1 || fn > kCommandCount) return;
    kHandlers[static_cast<std::size_t>(fn)](s);
}

bool run_edit(ConfigState& st, CommandLine& line, EditOutcome& outcome) {
    EditHandler f = edit_of(line.fn);
    if (!f) return false;
    f(Edit{st, line, outcome});
    return true;
}

}  // namespace zuv
