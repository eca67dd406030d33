#pragma once
// The program's command line: the port number of the original console, and the options
// that map COM1 and COM2 to serial device paths.
#include <optional>
#include <string>
#include <vector>

namespace zuv {

struct Options {
    std::string com1 = "/dev/ttyS0";
    std::string com2 = "/dev/ttyS1";
    std::optional<std::string> port_arg;  // the first plain argument
    std::string trace;                    // --trace FILE
    bool list_ports = false;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, to print before ending
};

// env: a lookup of environment variables (getenv in the program, a table in tests).
Options parse_options(const std::vector<std::string>& args, const char* (*env)(const char*));

// The name part of the program's own path: no directory, no extension.
std::string program_name(const char* argv0);

std::string help_text_of(const std::string& name);

}  // namespace zuv
