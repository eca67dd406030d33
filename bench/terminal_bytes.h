#pragma once
// The console at the terminal: bytes and writes that the real zuvcfg sends a pseudo-terminal
// (xterm-256color, C.UTF-8) for each case, next to what ncurses sends for the same screens
// (curses_yardstick.cpp), and the console's CPU time per command.

#include <string>

namespace bench {

void terminal_table();
// CPU per command of the console at program (another build, to set beside this one).
void cpu_per_command(const std::string& program);

}  // namespace bench
