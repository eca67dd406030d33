// A page has no process of its own to watch: no signals and no standard input. Standard
// output and error are the lines below the screen (page.js), which redraw a line in place as
// a terminal does.
#include "platform/process.h"

namespace platform {

void take_standard_descriptors() {}

void hold_stop_signals() {}

bool stop_requested() {
    return false;
}

void catch_stop_signals() {}

int stop_signal() {
    return 0;
}

int stdin_fd() {
    return 0;
}

bool stdin_is_terminal() {
    return false;
}

std::size_t read_stdin(std::uint8_t*, std::size_t) {
    return 0;
}

// The page has no standard input: its end is there at once.
bool wait_stdin() {
    return true;
}

bool stdout_is_terminal() {
    return false;
}

bool stderr_is_terminal() {
    return true;
}

int stderr_columns() {
    return 0;
}

}  // namespace platform
