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

// A command's handler: one of the session, or, for a setting, its edit.
struct Binding {
    constexpr Binding() = default;
    constexpr Binding(Command n, Handler h) : number(n), run(h) {}
    constexpr Binding(Command n, EditHandler e) : number(n), edit(e) {}
    Command number{};
    Handler run = nullptr;
    EditHandler edit = nullptr;
};

// The handler column of the command table.
constexpr Binding kBindings[] = {
    {kCmdB, B_command},         {kCmdBT, BT_command},
    {kCmdTXDP, TXDP_command},   {kCmdKESTRAN, KESTRAN_command},
    {kCmdCW, CW_command},       {kCmdCWI, CWI_command},
    {kCmdDISP, DISP_command},   {kCmdGPS, GPS_command},
    {kCmdH, H_command},         {kCmdINIT, INIT_command},
    {kCmdMYC, MYC_command},     {kCmdMYS, MYS_command},
    {kCmdPER, PER_command},     {kCmdPERM, PERM_console},
    {kCmdPOS, POS_command},     {kCmdPTT, PTT_command},
    {kCmdQ, Q_command},         {kCmdRESET, RESET_command},
    {kCmdTELE, TELE_command},   {kCmdTXD, TXD_command},
    {kCmdVIA, VIA_command},     {kCmdAUTO, AUTO_command},
    {kCmdMODE, MODE_command},   {kCmdQUIET, QUIET_command},
    {kCmdBLINK, BLINK_command}, {kCmdCOM, COM_command},
    {kCmdSTR, STR_command},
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

using ByNumber = std::array<Binding, kCommandCount + 1>;

constexpr ByNumber by_number() {
    ByNumber t{};
    for (const Binding& b : kBindings) t[static_cast<std::size_t>(b.number)] = b;
    return t;
}

constexpr ByNumber kByNumber = by_number();

EditHandler edit_of(int16 command) {
    return command < 1 || command > kCommandCount ? nullptr : kByNumber[static_cast<std::size_t>(command)].edit;
}

}  // namespace

void run_command(Session& s, int16 command) {
    if (command < 1 || command > kCommandCount) return;
    const Binding& b = kByNumber[static_cast<std::size_t>(command)];
    if (!b.edit) return b.run(s);
    // The one place where the console meets the edits: it runs one and tells what it left.
    EditOutcome outcome;
    b.edit(Edit{s.st, s.line, outcome});
    tell(s.con, outcome);
}

bool run_edit(ConfigState& st, CommandLine& line, EditOutcome& outcome) {
    EditHandler f = edit_of(line.command);
    if (!f) return false;
    f(Edit{st, line, outcome});
    return true;
}

}  // namespace zuv
