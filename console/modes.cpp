/*
 * Runs the modes that work without the command loop: saving a device's settings, printing its
 * screen, and comparing it with a file; it also checks and applies a file to be loaded. Reader
 * does the device side for all three modes, and a successful read makes its backup before the mode
 * goes on. Messages go to stderr, so stdout carries only the result. The exit codes differ: a
 * failed read is 1 for --save and --show, but 2 for --diff, where 1 means that settings differ.
 */
#include "console/modes.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "console/backups.h"
#include "console/dialogue.h"
#include "console/session.h"
#include "console/tokens.h"
#include "link/driver.h"
#include "link/transfer.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/config_screen.h"

namespace zuv {
namespace {

void say(const std::string& name, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
}

void warn_all(const std::string& name, const std::vector<std::string>& lines) {
    for (const std::string& w : lines) say(name, "warning: " + w);
}

// The device as the console's start-up reads it, with no default in its place: the port
// given, or COM1 and then COM2.
struct Reader {
    Reader(const Options& o, const std::string& n, const std::string& version)
        : opt(o), name(n), backups(backups_of(o, version)) {}
    // Held by reference: the options and the name must outlive the Reader.
    const Options& opt;
    const std::string& name;
    Backups backups;
    // Members are built in the order of declaration, so both drivers must stand before link, which
    // takes them.
    SerialDriver com1{opt.com1, "COM1"}, com2{opt.com2, "COM2"};
    Link link{com1, com2};
    platform::SteadyClock clock;
    ConfigState st;
    int16 comport = 0;
    std::tm utc{};
    ReadResult failure = ReadResult::kNoReply;  // what a failed read came to

    const std::string& path(int16 port) const { return port == 1 ? opt.com1 : opt.com2; }

    bool read_port(int16 port) {
        say(name, "reading " + port_label("COM" + std::to_string(port), path(port)));
        std::string why;
        ReadResult got = read_device(link, port, clock, st, &why);
        if (!why.empty()) say(name, why);
        if (got != ReadResult::kRead) {
            // Carries the first port's failure into the second attempt, so that one reason is left
            // for the caller to word.
            failure = telling(failure, got);
            return false;
        }
        comport = port;
        // Taken once per read, so the backup and the file of --save bear the same time.
        utc = platform::utc_now();
        back_up();
        return true;
    }

    void back_up() {
        // The version is left out here; backup_after_read fills it in from backups.
        FileHeader h{"", "COM" + std::to_string(comport), path(comport), utc};
        BackupResult b = backup_after_read(backups, st, h);
        if (!b.path.empty()) say(name, "backup " + b.path);
        // A failed backup is only a warning; the read still counts.
        if (!b.warning.empty()) say(name, "warning: " + b.warning);
    }

    bool read() {
        long port = opt.port_arg ? read_port_argument(opt.port_arg->c_str()) : -1;
        // A port given as 1 or 2 is the only one tried. Otherwise COM2 is read only when COM1
        // fails.
        if (port == 1 || port == 2) return read_port(static_cast<int16>(port));
        return read_port(1) || read_port(2);
    }
};

// --- --save ---

bool is_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

int save(Reader& r, const std::string& version) {
    if (!r.read()) {
        say(r.name, read_failure(r.failure));
        return 1;
    }
    std::string port = "COM" + std::to_string(r.comport);
    Saved saved = config_text(r.st, FileHeader{version, port, r.path(r.comport), r.utc});
    warn_all(r.name, saved.warnings);
    warn_all(r.name, air_advice(r.st));
    const std::string& file = r.opt.file;
    if (file == "-") {
        std::fputs(saved.text.c_str(), stdout);
        // The flush brings out a write error, such as a full disk, that buffering would hide from
        // the exit code.
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    // A folder gets a file named by call and time; any other path is used as given.
    std::string path = is_folder(file) ? file + "/" + file_name_of(r.st, r.utc) : file;
    std::string why;
    if (!platform::replace_file(path, saved.text, &why)) {
        say(r.name, why);
        return 2;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

// --- --show ---

// The screen drawn into its model only; nothing waits for the operator.
class PlainConsole : public platform::Console {
  public:
    bool kbhit() override { return false; }
    // With no operator to answer, a wait for input throws instead of blocking.
    int getch() override { throw platform::ProgramExit{1}; }
    std::string read_line(std::size_t) override { throw platform::ProgramExit{1}; }
    void delay_ms(int) override {}
    std::tm local_time() override { return platform::local_time_now(); }
};

int show(Reader& r) {
    if (!r.read()) {
        say(r.name, read_failure(r.failure));
        return 1;
    }
    PlainConsole con;
    display_config(con, ScreenInputs{r.st, r.comport, r.link.comm_failure, 0}, &r.st.hardware);
    bool utf8 = platform::output_is_utf8();
    // Rows are collected before printing so that blank ones at the bottom can be dropped while
    // those in between stay.
    std::vector<std::string> rows;
    for (int row = 1; row <= platform::ScreenModel::kRows; ++row) {
        std::string bytes = con.screen().row_text(row);
        // On a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole row is
        // erased.
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        std::string out;
        if (utf8)
            out = cp437_to_utf8(bytes);
        else
            for (char c : bytes) out += platform::cp437_to_ascii(static_cast<std::uint8_t>(c));
        rows.push_back(out);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    return 0;
}

// --- --diff ---

int diff(Reader& r, const Script& script) {
    if (!r.read()) {
        say(r.name, read_failure(r.failure));
        return 2;
    }
    // Starting from the device's own state makes a setting that the file never touches compare
    // equal.
    ConfigState file = r.st;
    apply_script(file, script);
    warn_all(r.name, air_advice(file));
    // The line of the file that last set each setting.
    std::array<int, kCommandCount + 1> from{};
    for (const ScriptLine& l : script.lines) {
        CommandLine line;
        read_command_line(line, l.text);
        from[static_cast<std::size_t>(line.fn)] = l.number;
    }
    int differ = 0;
    for (Command fn : settings_of(file.zuv_or_jex)) {
        bool text = fn == kCmdBT || fn == kCmdCWI;
        int16 file_interval = fn == kCmdBT ? file.hardware.beacon : file.hardware.morse;
        // A text is sent only with a non-zero interval, so with the file's interval at 0 its text
        // is not compared.
        if (text && file_interval == 0) continue;
        std::string mine = setting_line(file, fn), theirs = setting_line(r.st, fn);
        if (mine == theirs) continue;
        ++differ;
        // 0 when no line names the setting itself, as when a MODE line reset it. The output then
        // starts "name: " instead of "name:9: ".
        int at = from[static_cast<std::size_t>(fn)];
        std::printf("%s:%s %s\n", script.name.c_str(), at ? (std::to_string(at) + ":").c_str() : "",
                    cp437_to_utf8(mine).c_str());
        std::printf("device: %s\n", cp437_to_utf8(theirs).c_str());
    }
    return differ ? 1 : 0;
}

// The script comes back even when it has errors; the caller must look at ok before using it.
Script checked(const Options& opt, const std::string& name, bool* ok) {
    Script s = read_script(opt.file);
    for (const std::string& e : s.errors) std::fprintf(stderr, "%s\n", e.c_str());
    warn_all(name, s.warnings);
    *ok = s.ok();
    return s;
}

}  // namespace

std::string file_name_of(const ConfigState& st, const std::tm& utc) {
    std::string call;
    // Replacing other characters keeps a '/' in the call from being taken as a folder: "AB/1"
    // becomes "AB_1".
    for (char c : call_sign_of(st.hardware))
        call +=
            ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
                ? c
                : '_';
    char stamp[32];
    // parse_name in console/backups.cpp expects exactly this 21-character ending; change both
    // together, or backups are no longer listed.
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%SZ.cfg", &utc);
    return (call.empty() ? "NOCALL" : call) + stamp;
}

bool headless_mode(const Options& opt) {
    // run_headless treats any mode it does not recognise as --diff, so ask here first.
    return opt.file_mode == "--save" || opt.file_mode == "--show" || opt.file_mode == "--diff";
}

int run_headless(const Options& opt, const std::string& name, const std::string& version) {
    Script script;
    // The file is checked before the Reader exists, so one with errors returns 2 without a port
    // being read.
    if (opt.file_mode == "--diff") {
        bool ok = false;
        script = checked(opt, name, &ok);
        if (!ok) return 2;
    }
    Reader r(opt, name, version);
    if (opt.file_mode == "--save") return save(r, version);
    if (opt.file_mode == "--show") return show(r);
    return diff(r, script);
}

std::optional<Script> check_load(const Options& opt, const std::string& name) {
    bool ok = false;
    Script s = checked(opt, name, &ok);
    if (!ok) return std::nullopt;
    // No device has been read here, so the advice comes from the file applied to a default image
    // that is then thrown away.
    ConfigState scratch;
    load_default(scratch.hardware);
    apply_script(scratch, s);
    warn_all(name, air_advice(scratch));
    return s;
}

void load_into(ConfigState& st, const Script& script) {
    // The copy must be taken before the script changes st, since mark_changes compares the two.
    ConfigState before = st;
    apply_script(st, script);
    mark_changes(st, before);
}

}  // namespace zuv
