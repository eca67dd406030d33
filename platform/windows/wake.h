#pragma once
// What wakes a wait on Windows, where no signal interrupts a sleep: a manual-reset event set
// by the console control handler (Ctrl-C, Ctrl-Break, closing the window) and waited on by
// every sleep and wait of platform/windows/ beside its own handle. Whoever handles a control
// event records what came, then sets the event; whoever takes it resets the event.
#include <windows.h>

namespace platform::win {

// The event; made on first use, for the program's life.
HANDLE wake_event();

}  // namespace platform::win
