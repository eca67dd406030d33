#pragma once
// The program's command line: the port number of the original console, and the options
// that map COM1 and COM2 to serial device paths. Every argument that starts with '-' is an
// option (a lone "-" is a plain argument, and "--" ends the options).
//
// COM1 and COM2 are, in this order of precedence: --com1/--com2, $ZUVCFG_COM1/$ZUVCFG_COM2,
// the first and second USB serial adapter, the system's built-in ports (/dev/ttyS0 and
// /dev/ttyS1, or COM1 and COM2).
#include <optional>
#include <string>
#include <vector>

#include "files/backups.h"
#include "platform/port_list.h"

namespace zuv {

struct Options {
    std::string com1 = platform::builtin_port(1);
    std::string com2 = platform::builtin_port(2);
    // How each was chosen: "--com1", "ZUVCFG_COM1", "first USB serial adapter", "default".
    std::string com1_from = "default";
    std::string com2_from = "default";
    std::optional<std::string> port_arg;  // the first plain argument
    std::string trace;                    // --trace FILE
    bool list_ports = false;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, to print before ending

    // --monitor: watch the line instead of starting the console; --reset sends the reset
    // message first. --port PATH names the device by its path, before COM1 and COM2.
    bool monitor = false;
    bool reset = false;
    // Configuration files: one mode of --save FILE, --show, --diff FILE, --load FILE, and the
    // devices named by --port PATH.
    std::string file_mode;  // "--save", "--show", "--diff", "--load", "--apply"
    std::string file;
    std::vector<std::string> ports;
    // --apply FILE: the lines of --set LINE, applied after FILE's, in their order.
    std::vector<std::string> sets;

    // Automatic backups: --no-backup keeps none; --backups lists them instead of starting
    // the console.
    bool no_backup = false;
    bool list_backups = false;

    // The console as lines: --plain or ZUVCFG_PLAIN=1. ZUVCFG_PLAIN=0: the screen, even
    // where lines would be the default (no terminal, TERM=dumb).
    bool plain = false;
    bool screen = false;
};

// env: a lookup of environment variables (getenv in the program, a table in tests).
// adapters: the USB serial adapters found, in the order --list-ports gives them.
Options parse_options(const std::vector<std::string>& args, const char* (*env)(const char*),
                      const std::vector<std::string>& adapters = {});

// The serial device a mode with one device opens, and its name for messages: the first
// --port, else COM2 for the port argument 2, else COM1.
struct PortChoice {
    std::string path;
    std::string name;
};
PortChoice single_port(const Options& o);

// The automatic backups of the program: none with --no-backup.
Backups backups_of(const Options& opt, const std::string& version);

// The name part of the program's own path: no directory, no extension.
std::string program_name(const char* argv0);

// The usage summary, with the device each COM is and how it was chosen.
// carries_console tells which device carries the system console, which is never opened.
std::string usage_text(const std::string& name, const Options& o,
                       bool (*carries_console)(const std::string&) = nullptr);

}  // namespace zuv
