/*
 * Turns the arguments, the environment and the adapters found into one Options, and words the help
 * text from it. parse_options works in layers, each overwriting the one before: adapters,
 * environment variables, arguments, and last a single --port. A port's path and the note of where
 * it came from are changed together, since the help prints both. The first error ends the argument
 * loop and stays in error; the checks after the loop leave it alone and otherwise test which
 * options go together. The remaining functions derive a port, a backup setting or a name for the
 * modes.
 */
#include "cli/options.h"

#include "files/config_file.h"
#include "link/device.h"

namespace zuv {
namespace {

// COM1 and COM2 before any option or variable: the adapters as found, else the built-in
// ports.
void default_ports(Options& o, const std::vector<std::string>& adapters) {
    // With one adapter only COM1 changes, and COM2 keeps the value Options starts with.
    if (!adapters.empty()) {
        o.com1 = adapters[0];
        o.com1_from = "first USB serial adapter";
    }
    if (adapters.size() > 1) {
        o.com2 = adapters[1];
        o.com2_from = "second USB serial adapter";
    }
}

// --monitor watches one device; --reset is a step of it, never a mode of its own.
void check_monitor(Options& o) {
    if (!o.error.empty()) return;
    if (o.reset && !o.monitor && o.file_mode != "--apply")
        o.error = "--reset goes with --monitor or --apply";
    else if (o.monitor && o.ports.size() > 1)
        o.error = "--monitor watches one port; --port is given " + std::to_string(o.ports.size()) +
                  " times";
    else if (o.monitor && !o.file_mode.empty())
        o.error = "--monitor and " + o.file_mode + " cannot go together";
}

// --save, --show, --diff, --load and --port.
template <typename Value>
bool file_option(Options& o, const std::string& a, Value& value) {
    // True means the argument was used up, even when it was wrong. If --port comes last with no
    // path, value() sets the error and still returns true, so an empty path is pushed; the error
    // then ends the loop before it matters.
    std::string path;
    if (value("--port", &path)) {
        o.ports.push_back(path);
        return true;
    }
    // Lines are kept in the order given, and --set may be repeated, unlike the modes below.
    if (value("--set", &path)) {
        o.sets.push_back(path);
        return true;
    }
    // --show takes no value and is compared whole, so "--show=x" ends as an unknown option. For
    // the others value() both tests the name and fetches the path.
    for (const char* mode : {"--save", "--diff", "--load", "--show", "--apply"}) {
        bool plain = std::string(mode) == "--show";
        if (plain ? a != mode : !value(mode, &path)) continue;
        // A mode given twice is refused as well: "--save a --save b" reports --save and --save. An
        // error already set by value() is kept.
        if (!o.file_mode.empty() && o.error.empty())
            o.error = o.file_mode + " and " + mode + " cannot go together";
        if (!plain && path.empty() && o.error.empty() && std::string(mode) == "--save")
            o.error = "--save needs a path";  // "" names no file, and "./" would be a folder
        o.file_mode = mode;
        o.file = path;
        return true;
    }
    return false;
}

// --no-backup and --backups.
bool backup_option(Options& o, const std::string& a) {
    // The assignment is also the result: it sets the flag and returns true, which tells
    // parse_options that the argument was recognised.
    if (a == "--no-backup") return o.no_backup = true;
    if (a == "--backups") return o.list_backups = true;
    return false;
}

// The program lists the backups before it looks at any mode that uses the line, so without this
// check the other mode would be dropped without a word.
void check_backups(Options& o) {
    if (!o.error.empty() || !o.list_backups) return;
    if (o.monitor || !o.file_mode.empty())
        o.error = std::string("--backups and ") + (o.monitor ? "--monitor" : o.file_mode) +
                  " cannot go together";
}

void check_file_options(Options& o) {
    if (!o.error.empty()) return;
    if (!o.sets.empty() && o.file_mode != "--apply")
        o.error = "--set goes with --apply";
    else if (o.ports.size() > 1 && o.file_mode == "--apply")
        return;  // a fleet: each --port is a unit of its own
    else if (o.ports.size() > 1)
        o.error =
            (o.file_mode.empty() ? std::string("the console") : o.file_mode) + " takes one --port";
    else if (o.ports.size() == 1) {
        // A single --port takes the place of COM1 and also sets the port argument to "1", so the
        // device is looked for there alone. As this runs after the loop, it overrides --com1 and a
        // PORT argument wherever they stood: "--port X 2" uses X.
        o.com1 = o.ports[0];
        o.com1_from = "--port";
        o.port_arg = "1";
    }
}

}  // namespace

Options parse_options(const std::vector<std::string>& args, const char* (*env)(const char*),
                      const std::vector<std::string>& adapters) {
    Options o;
    default_ports(o, adapters);
    // A variable that is set but empty counts as not set. The same holds for the two below.
    if (const char* v = env("ZUVCFG_COM1"); v && *v) {
        o.com1 = v;
        o.com1_from = "ZUVCFG_COM1";
    }
    if (const char* v = env("ZUVCFG_COM2"); v && *v) {
        o.com2 = v;
        o.com2_from = "ZUVCFG_COM2";
    }
    // "0" asks for the screen and any other text for lines. Unset leaves both flags false, and the
    // program then decides by the terminal. A later --plain overrides either choice.
    if (const char* v = env("ZUVCFG_PLAIN"); v && *v) {
        o.plain = std::string(v) != "0";
        o.screen = !o.plain;
    }
    bool options_end = false;
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        // Accepts "--com1 X", where i moves on so that the loop skips X, and "--com1=X". The next
        // argument is taken whatever it looks like: "--save --show" saves to a file named --show,
        // and "--save -" gets "-".
        auto value = [&](const std::string& opt, std::string* out) {
            if (a == opt) {
                if (i + 1 >= args.size()) {
                    o.error = opt + (opt == "--set" ? " needs a line" : " needs a path");
                    return true;
                }
                *out = args[++i];
                return true;
            }
            // Searching backwards from position 0 tests only the start of the argument. The "="
            // keeps a longer name such as "--settings" from passing as --set. For "--com1=X" the
            // value begins at 7, one past the 6 characters of the name.
            if (a.rfind(opt + "=", 0) == 0) {
                *out = a.substr(opt.size() + 1);
                return true;
            }
            return false;
        };
        // A lone "-", an empty argument and everything after "--" are plain arguments. The first
        // of them becomes PORT, even an empty one.
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            if (!o.port_arg) o.port_arg = a;  // further plain arguments are ignored
            continue;
        }
        if (a == "--") {
            options_end = true;
        } else if (value("--com1", &o.com1)) {
            o.com1_from = "--com1";
        } else if (value("--com2", &o.com2)) {
            o.com2_from = "--com2";
        } else if (value("--trace", &o.trace) || file_option(o, a, value) || backup_option(o, a)) {
            continue;
        } else if (a == "--plain") {
            o.plain = true;
            o.screen = false;
        } else if (a == "--monitor") {
            o.monitor = true;
        } else if (a == "--reset") {
            o.reset = true;
        } else if (a == "--list-ports") {
            o.list_ports = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            o.error = "unknown option " + a;
        }
    }
    // The order decides which message is told. --monitor with two --port options must be caught
    // here first; check_file_options would blame the console, as no file mode is set.
    check_monitor(o);
    check_file_options(o);
    check_backups(o);
    return o;
}

Backups backups_of(const Options& opt, const std::string& version) {
    return opt.no_backup ? Backups{"", version} : automatic_backups(version);
}

// Nothing is searched here: --port comes first, then a PORT of 2, and anything else, a missing
// PORT included, means COM1. A port from --port has no COM name, so its path stands for both.
PortChoice single_port(const Options& o) {
    if (!o.ports.empty()) return {o.ports.front(), o.ports.front()};
    if (o.port_arg && read_port_argument(o.port_arg->c_str()) == 2) return {o.com2, "COM2"};
    return {o.com1, "COM1"};
}

// Cuts the folder, then everything from the first dot: "C:\bin\ZUVCFG.EXE" gives "ZUVCFG" and
// "zuvcfg.1.exe" gives "zuvcfg". A name that begins with a dot is kept whole, and a path that ends
// in a separator falls back to "zuvcfg".
std::string program_name(const char* argv0) {
    std::string path = argv0 ? argv0 : "zuvcfg";
    std::size_t slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (std::size_t dot = name.find('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? "zuvcfg" : name;
}

namespace {

// "PATH (how it was chosen)", and why it is never opened when it carries the system console.
std::string device_of(const std::string& path, const std::string& from,
                      bool (*carries_console)(const std::string&)) {
    // carries_console may be null; then no port is marked.
    std::string why = carries_console && carries_console(path)
                          ? "; it carries the system console and is never opened"
                          : "";
    return path + " (" + from + why + ")";
}

// Where the built-in ports are device files, the port options take paths; where they are
// port names (COM1 on Windows), names.
bool ports_are_names() {
    return platform::builtin_port(1).find('/') == std::string::npos;
}

// The line of --com1 or --com2: paths that default to the USB adapters, or names.
std::string com_option(int n) {
    std::string com = "COM" + std::to_string(n);
    std::string builtin = platform::builtin_port(n);
    std::string option = "  --com" + std::to_string(n);
    if (ports_are_names())
        return option + " PORT   serial port of " + com + " (or %ZUVCFG_" + com + "%; default " +
               builtin + ")\n";
    // The wording follows default_ports(), first adapter for COM1 and second for COM2, and must
    // change with it.
    return option + " PATH   serial device of " + com + " (or $ZUVCFG_" + com + "; default the " +
           (n == 1 ? "first" : "second") + " USB\n                serial adapter, " + builtin +
           " when there is none)\n";
}

std::string port_option() {
    return ports_are_names() ? "  --port PORT   the serial port to use, as COM1\n"
                             : "  --port PATH   the serial device to use, as COM1\n";
}

}  // namespace

// The two ports at the end are those in force after every option was read, so "--com1 X --help"
// shows X with "--com1" as its source.
std::string usage_text(const std::string& name, const Options& o,
                       bool (*carries_console)(const std::string&)) {
    return "Usage: " + name +
           " [OPTION]... [PORT]\n"
           "Configure a ZUV module or JEX encoder on a serial port.\n"
           "\n"
           "PORT is the COM port the device is on, 1 or 2. Without it, or with any other\n"
           "value, both ports are searched, COM1 first.\n"
           "\n" +
           com_option(1) + com_option(2) + port_option() +
           "  --plain       the console as lines, for screen readers and pipes (or\n"
           "                ZUVCFG_PLAIN=1; the default where TERM is dumb or the input or\n"
           "                output is no terminal, unless ZUVCFG_PLAIN=0)\n"
           "  --monitor     print each line the device sends, with the UTC time, until\n"
           "                Ctrl-C or the end of input; NMEA checksums are checked\n"
           "  --reset       with --monitor: first send RESET, so the device transmits again;\n"
           "                with --apply: send RESET afterwards\n"
           "  --save FILE   read the device and write its configuration to FILE (a folder:\n"
           "                a file named CALL-YYYYMMDD-HHMMSSZ.cfg in it; -: standard output)\n"
           "  --show        read the device and print its configuration screen\n"
           "  --diff FILE   read the device and print each setting that differs from FILE\n"
           "  --load FILE   start the console with the settings of FILE as unsaved edits\n"
           "  --apply FILE  read each device, apply FILE and each --set line, and write it\n"
           "                where it differs; --port may be given once for each device\n"
           "  --set LINE    with --apply: one more setting line after FILE's, e.g.\n"
           "                --set \"MYC N0ABC-7\"\n"
           "  --backups     list the automatic backups, newest first, and exit\n"
           "  --no-backup   keep no automatic backup of the configurations read\n"
           "  --list-ports  list the serial devices of this machine and exit\n"
           "  --trace FILE  append every byte sent and received on the line to FILE\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "COM1 is " +
           device_of(o.com1, o.com1_from, carries_console) + "\nCOM2 is " +
           device_of(o.com2, o.com2_from, carries_console) +
           "\n"
           "\n"
           "The line runs at 4800 baud, 8 data bits, no parity, 1 stop bit. Type H <command>\n"
           "at the cmd: prompt for help on a command, Q to quit.\n";
}

}  // namespace zuv
