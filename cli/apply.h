#pragma once
// --apply FILE: each device read, the file and the --set lines applied, and written where it
// does not hold the result yet. Several --port devices are done at once, each on a thread of
// its own with its own port, link and clock; they share only the board of their lines and
// the writing of backups. One device is done in the calling thread.
#include <string>

#include "cli/options.h"
#include "link/trace.h"

namespace zuv {

bool apply_mode(const Options& opt);
// Returns the exit status: 0 every device up to date or written and confirmed, 1 any device
// failed, 2 a usage or file error (nothing sent), 128 and the signal's number when SIGINT,
// SIGTERM, SIGHUP or SIGQUIT came (no write begins after it). What each device held when it
// was read is kept as an automatic backup before anything changes it, unless --no-backup.
// Every byte on the lines goes to trace, when there is one, each unit's under its own port.
int run_apply(const Options& opt, const std::string& name, const std::string& version,
              Trace* trace = nullptr);

}  // namespace zuv
