#pragma once
// One run of the console: its state in one place, start-up and the command loop.
//
// The loop draws the configuration screen, discards waiting keys, prompts, reads a line,
// tokenises it, upper-cases the keyword, looks it up and runs the command, then starts
// over; Ctrl-D on an empty command line is Q. The run ends only by ProgramExit: from Q, or
// from the console at end of input or a termination signal.
#include <array>
#include <string>
#include <vector>

#include "config/command_line.h"
#include "config/config.h"
#include "files/backups.h"
#include "link/transfer.h"
#include "platform/console.h"

namespace zuv {

struct Session {
    Session(platform::Console& console, Driver& com1, Driver& com2, std::string program_name)
        : con(console), link(com1, com2), name(std::move(program_name)) {}

    platform::Console& con;
    ConfigState st;
    Link link;
    CommandLine line;
    int16 comport = -1;
    bool blink = false;
    int16 gps_opt = 0;
    std::string name;  // the program's own name, without directory or extension
    // Why the port could not be opened: shown below the prompt until the next command, as
    // the screen itself says only that the link failed. Empty when it opened.
    std::string port_status;
    // The console as lines (console/plain.h) instead of the screen; and there, what the
    // command came to, told after the lines it changed.
    bool plain = false;
    std::string reply;

    Transfer transfer() { return Transfer{link, st, con}; }

    // Banner, port selection and reading of the device. port_arg is the first argument of
    // the program, or nullptr when it has none.
    void start(const char* port_arg);
    // One turn of the command loop: screen, prompt, line, command.
    void step();
    // The command loop; never returns normally.
    [[noreturn]] void run();
    // Runs the command of line.command.
    void dispatch();
    // The message of an unrecognised command and its key wait.
    void unrecognized();
    // port_status on the rows below the prompt, as far as the screen goes; the cursor stays.
    void show_port_status();

    // Automatic backups, after each read that got the device's configuration. The screen
    // is the operator's, so a backup that cannot be written is only noted here and told
    // once the console has ended.
    Backups backups;                        // no folder: none kept
    std::array<std::string, 2> port_paths;  // the devices of COM1 and COM2, for the header
    std::vector<std::string> backup_warnings;
    void back_up();
};

}  // namespace zuv
