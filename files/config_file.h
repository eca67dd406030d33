#pragma once
// Configurations as text: a file of the console's own setting commands, one a line, run by
// the same interpreter as typed lines. Files are UTF-8; the record holds code page 437, so
// lines are converted at the edge and everything inside works on code page 437 bytes.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace zuv {

// What the header of a saved file names.
struct FileHeader {
    std::string version;  // the program's
    std::string port;     // "COM1"
    std::string path;     // the device behind it
    std::tm utc{};        // when the device was read
};

// The setting commands of a device type, in the order of the screen, MODE first.
std::vector<Command> settings_of(DeviceType type);
// The command line that gives st's value of one setting, in code page 437.
std::string setting_line(const ConfigState& st, Command command);
// "ZUV module" or "JEX encoder".
const char* type_name(DeviceType type);
// The call sign of the record as the screen shows it, "CALL" or "CALL-SSID".
std::string call_sign_of(const DeviceConfig& c);

struct Saved {
    std::string text;  // UTF-8
    std::vector<std::string> warnings;
};
// The file of st: the header, MODE, then every setting of the type; a text only after a
// non-zero interval. A value no command gives exactly is saved as the nearest line the
// checker takes, with a comment above it and a warning that names the value. Device and
// path bytes in comments are escaped, so that every line stays one line.
Saved config_text(const ConfigState& st, const FileHeader& h);

// "COM1 (/dev/ttyUSB0)"; the name alone where the port is that name ("COM1" on Windows).
std::string port_label(const std::string& name, const std::string& path);

// Text from outside (a file's line, a path) as it may be shown: UTF-8 as it is, control
// characters and bytes that are not UTF-8 as \xNN, NUL as \0.
std::string escaped(std::string_view text);

// A file, checked in full: its command lines in code page 437 with their line numbers and
// the settings they give. The checker runs each line once, on the built-in default; a line
// is taken only when its edit stores what it says.
struct ScriptLine {
    int number;
    std::string text;
    Command command;
};
struct Script {
    std::string name;
    std::vector<ScriptLine> lines;
    std::vector<std::string> errors;  // "FILE:LINE: ..."; nothing may be applied when any
    std::vector<std::string> warnings;
    ConfigState on_default;  // the lines run on the built-in default, as the checker ran them
    bool ok() const { return errors.empty(); }
};
// sets: lines given after the file (--set), checked as its own lines would be at its end;
// their errors name them "--set:N:". One that replaces a line of the file is no repeat; a
// MODE among them is, as a second MODE in the file is an error.
Script check_script(const std::string& name, std::string_view bytes,
                    const std::vector<std::string>& sets = {});
// Reads and checks a file; a folder, an unreadable or an empty file is an error, and so is
// one over 1 MiB, of which no more is read.
Script read_script(const std::string& path, const std::vector<std::string>& sets = {});

// Runs the edit of each line of a checked script on st, as typed.
void apply_script(ConfigState& st, const Script& script);
// The change marks and edit flags of st after edits that started from before: an item is
// unsaved exactly when its value differs from before.
void mark_changes(ConfigState& st, const ConfigState& before);

// Settings that work badly on a shared APRS channel, one line each with the reason.
std::vector<std::string> air_advice(const ConfigState& st);
// The advice on what a file gives a unit, before any unit is read: on the call sign only
// where the file gives one.
std::vector<std::string> file_advice(const Script& script);

// What --diff prints: for each item in which file, the device with the script applied,
// differs from the device, the file's line ("FILE:LINE: ...") and the device's
// ("device: ..."). Empty exactly when applying the file would leave the device as it is.
std::vector<std::string> diff_lines(const Script& script, const ConfigState& file,
                                    const ConfigState& device);

// Code page 437 bytes as UTF-8.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace zuv
