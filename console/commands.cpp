#include "console/commands.h"

#include "config/edit.h"
#include "config/settings.h"
#include "console/dialogue.h"
#include "console/module_commands.h"
#include "console/session.h"

namespace zuv {
namespace {

using Handler = void (*)(Session&);

struct Binding {
    Command number;
    Handler run;
};

// The handlers of the actions; a setting runs its edit.
constexpr Binding kBindings[] = {
    {kCmdBLINK, BLINK_command},     {kCmdCOM, COM_command},   {kCmdDISP, DISP_command},
    {kCmdGPS, GPS_command},         {kCmdH, H_command},       {kCmdINIT, INIT_command},
    {kCmdKESTRAN, KESTRAN_command}, {kCmdPERM, PERM_command}, {kCmdQ, Q_command},
    {kCmdRESET, RESET_command},
};

Handler handler_of(int16 command) {
    for (const Binding& b : kBindings)
        if (b.number == command) return b.run;
    return nullptr;
}

}  // namespace

void run_command(Session& s, int16 command) {
    if (Handler run = handler_of(command)) return run(s);
    // The one place where the console meets the edits: it runs one and tells what it left.
    EditOutcome outcome;
    if (run_edit(s.st, s.line, outcome)) tell(s.con, outcome);
}

}  // namespace zuv
