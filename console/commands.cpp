#include "console/commands.h"

#include <array>

#include "console/command_table.h"
#include "console/session.h"

namespace zuv {
namespace {

using Handler = void (*)(Session&);

// Commands not built yet return straight to the loop.
const std::array<Handler, kCommandCount + 1> kHandlers = {};

}  // namespace

void run_command(Session& s, int16 fn) {
    if (fn < 1 || fn > kCommandCount) return;
    if (Handler h = kHandlers[static_cast<std::size_t>(fn)]) h(s);
}

}  // namespace zuv
