/*
 * Reads one device and prints, saves or compares its configuration with no screen, and checks the
 * file that the console loads. run_headless has a --diff file checked first, then builds one
 * Reader, whose read() must succeed before the mode uses the state, port number and time it leaves
 * there. Results go to standard output and the return value is the exit status, so each mode
 * chooses its own numbers. load_into serves the console instead and works on the state its session
 * has already read.
 */
#include "cli/modes.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "config/command_line.h"
#include "console/dialogue.h"
#include "files/backups.h"
#include "link/device.h"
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
    Reader(const Options& o, const std::string& n, const std::string& version, Trace* trace)
        : opt(o), name(n), backups(backups_of(o, version)) {
        com1.set_trace(trace);
        com2.set_trace(trace);
    }
    const Options& opt;
    const std::string& name;
    Backups backups;
    // Members are built in the order they are declared: opt must stand before the drivers, which
    // take their paths from it, and the drivers before link, which is built from both.
    SerialDriver com1{opt.com1, "COM1"}, com2{opt.com2, "COM2"};
    Link link{com1, com2};
    platform::SteadyClock clock;
    ConfigState st;
    int16 comport = 0;
    std::tm utc{};
    ReadResult failure = ReadResult::kNoReply;  // what a failed read came to

    // Anything but 1 gives COM2's path, so comport, which starts at 0, is fit for this only after
    // read() has returned true.
    const std::string& path(int16 port) const { return port == 1 ? opt.com1 : opt.com2; }

    // On false, failure holds the reason for read_failure(). On true, comport and utc are set
    // before back_up() runs, because the backup's header is made from both.
    bool read() {
        // No argument and any value other than 1 or 2 all become 0, which names no port; "2" stays
        // 2, and "7" becomes 0.
        long port = opt.port_arg ? read_port_argument(opt.port_arg->c_str()) : -1;
        int16 given = port == 1 || port == 2 ? static_cast<int16>(port) : 0;
        auto opened = [this](int16 at, const std::string& why) {
            say(name, "reading " + port_label("COM" + std::to_string(at), path(at)));
            if (!why.empty()) say(name, why);
        };
        Found found = find_device(Transfer{link, st, clock}, given, FindHow{false, opened, {}});
        failure = found.failure;
        if (!found.answered()) return false;
        comport = found.comport;
        // Taken once, so that the backup, the header of a saved file and the file's name all carry
        // the same time.
        utc = platform::utc_now();
        back_up();
        return true;
    }

    // A backup that fails is only warned about: nothing is returned, so the read still counts and
    // the mode goes on.
    void back_up() {
        FileHeader h{"", "COM" + std::to_string(comport), path(comport), utc};
        BackupResult b = backup_after_read(backups, st, h);
        if (!b.path.empty()) say(name, "backup " + b.path);
        if (!b.warning.empty()) say(name, "warning: " + b.warning);
    }
};

// --- --save ---

bool is_folder(const std::string& path) {
    // With the error code the call does not throw: a path that does not exist yet gives false and
    // is then taken as the name of a file to write.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The path written: a new file in a folder, never one that is there already; else the file
// named. "" with the reason in *why.
std::string saved_to(const std::string& file, const std::string& name, const std::string& text,
                     std::string* why) {
    if (is_folder(file))
        return platform::create_new_file(file, name, text, platform::Readers::kUmask, why);
    return platform::save_file(file, text, why) ? file : "";
}

// Status 1 is a failed read, 2 a file that could not be written. Warnings come before the output
// and go to standard error, so with "-" the configuration is all that reaches standard output.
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
        return 0;  // the program's end flushes it and tells a failure
    }
    std::string why;
    std::string path = saved_to(file, file_name_of(r.st, r.utc), saved.text, &why);
    if (path.empty()) {
        say(r.name, why);
        return 2;
    }
    // In a folder the name is made here from the device's state and the time, so the caller learns
    // it from this line.
    std::printf("%s\n", path.c_str());
    return 0;
}

// --- --show ---

// The screen drawn into its model only; nothing waits for the operator.
class PlainConsole : public platform::Console {
  public:
    bool kbhit() override { return false; }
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
    display_config(con, ScreenInputs{r.st, r.comport, r.link.read_failed, 0}, &r.st.device);
    bool utf8 = platform::output_is_utf8();
    // Rows are collected before any is printed, since blank ones at the bottom can be dropped only
    // once the last is known. Blank rows between others stay.
    std::vector<std::string> rows;
    for (int row = 1; row <= platform::ScreenModel::kRows; ++row) {
        std::string bytes = con.screen().row_text(row);
        // For a row of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole row is erased.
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
    // A failed read is 2 here and not 1 as in the other modes, because 1 already means that
    // differences were found.
    if (!r.read()) {
        say(r.name, read_failure(r.failure));
        return 2;
    }
    // The file is applied over a copy of what the device holds, so a setting it leaves out keeps
    // the device's value, and the advice is given on the complete result.
    ConfigState file = r.st;
    apply_script(file, script);
    warn_all(r.name, air_advice(file));
    std::vector<std::string> lines = diff_lines(script, file, r.st);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    return lines.empty() ? 0 : 1;
}

// The script is returned even when it has errors; callers must look at *ok before they use it.
Script checked(const Options& opt, const std::string& name, bool* ok) {
    Script s = read_script(opt.file);
    for (const std::string& e : s.errors) std::fprintf(stderr, "%s\n", e.c_str());
    warn_all(name, s.warnings);
    *ok = s.ok();
    return s;
}

}  // namespace

bool headless_mode(const Options& opt) {
    return opt.file_mode == "--save" || opt.file_mode == "--show" || opt.file_mode == "--diff";
}

int run_headless(const Options& opt, const std::string& name, const std::string& version,
                 Trace* trace) {
    Script script;
    // Checked before the Reader exists, so a file with errors ends the run with 2 and the device
    // is not read.
    if (opt.file_mode == "--diff") {
        bool ok = false;
        script = checked(opt, name, &ok);
        if (!ok) return 2;
    }
    Reader r(opt, name, version, trace);
    if (opt.file_mode == "--save") return save(r, version);
    if (opt.file_mode == "--show") return show(r);
    // Whatever is not --save or --show lands here, so a mode added to headless_mode() needs its
    // own branch above; otherwise it would run as a diff against an empty script.
    return diff(r, script);
}

std::optional<Script> check_load(const Options& opt, const std::string& name) {
    bool ok = false;
    Script s = checked(opt, name, &ok);
    if (!ok) return std::nullopt;
    warn_all(name, file_advice(s));
    return s;
}

void load_into(ConfigState& st, const Script& script) {
    // The copy must be taken before apply_script overwrites st; mark_changes needs both states to
    // find what the file changed.
    ConfigState before = st;
    apply_script(st, script);
    mark_changes(st, before);
}

}  // namespace zuv
