#pragma once
// Standard input read on a thread of its own, for a wait on it beside the port: a pipe
// cannot be waited on, and a read of a console, a pipe or a file blocks. read_stdin
// (process.h) takes what the thread has read. Internal to platform/windows/.
#include <windows.h>

namespace platform::win {

// A manual-reset event, set while bytes read are waiting for read_stdin or the input is at
// its end (or failed). The first call starts the reading thread.
HANDLE stdin_event();

}  // namespace platform::win
