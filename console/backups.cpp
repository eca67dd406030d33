/*
 * Keeps a copy of a device's settings as text in a per-user state folder and lists those copies.
 * The file name alone carries the call and the UTC time, so listing parses names without opening
 * files. After a read, the new text is compared with the newest backup of the same call and is
 * written only when a setting line differs. That relies on list_backups sorting newest first. An
 * empty folder name means no backups are made.
 */
#include "console/backups.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/modes.h"
#include "platform/files.h"

namespace zuv {
namespace {

// The system's own separator, so that a path shown on Windows is all backslashes.
constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder + kSep + name;
}

// "-YYYYMMDD-HHMMSSZ.cfg", the end of every backup's name.
constexpr std::size_t kStampEnd = 21;

// The caller makes sure that from + count lies within s; parse_name passes a string of 21
// characters.
bool digits(const std::string& s, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The call and time of a backup's name; false for any other file.
bool parse_name(const std::string& name, BackupFile* f) {
    // A name of exactly 21 characters would have no call. The test also keeps the subtraction
    // below from wrapping.
    if (name.size() <= kStampEnd) return false;
    std::size_t at = name.size() - kStampEnd;
    std::string end = name.substr(at);
    if (end[0] != '-' || !digits(end, 1, 8) || end[9] != '-' || !digits(end, 10, 6) ||
        end.substr(16) != "Z.cfg")
        return false;
    // Splitting from the end lets the call hold dashes itself: a name of 26 characters gives a
    // call of 5.
    f->call = name.substr(0, at);
    // Fixed width, largest unit first, so comparing two stamps as strings compares their times.
    f->stamp = end.substr(1, 16);
    return true;
}

// The lines that set something: comments and blank lines are the header's and the notes'.
std::string settings_lines(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // The file is read in binary, so a CRLF ending leaves its '\r' on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        out += line + "\n";
    }
    return out;
}

std::string file_text(const std::string& path) {
    // A file that cannot be opened gives an empty text, which differs from any text with settings,
    // so a new backup is made.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each missing folder of path, made for the owner alone: backups are nobody else's business.
bool make_folders(const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    fs::path part;
    for (const fs::path& name : fs::path(path)) {
        part /= name;
        std::error_code ec;
        // A folder that already exists keeps its permissions.
        if (fs::is_directory(part, ec)) continue;
        // Something else of that name fails at the folder below it.
        if (!fs::create_directory(part, ec) && ec && ec != std::errc::file_exists) {
            *why = "cannot make " + part.string() + ": " + ec.message();
            return false;
        }
        fs::permissions(part, fs::perms::owner_all, ec);
    }
    return true;
}

}  // namespace

std::string backup_folder(const char* (*env)(const char*)) {
    // An unset or relative value is passed over and the next variable tried.
    auto absolute = [](const char* v) { return v && std::filesystem::path(v).is_absolute(); };
    const char* state = env("XDG_STATE_HOME");
    const std::string ours = in_folder("zuvcfg", "backups");
    if (absolute(state)) return in_folder(state, ours);
    const char* app_data = env("LOCALAPPDATA");  // Windows
    if (absolute(app_data)) return in_folder(app_data, ours);
    const char* home = env("HOME");
    // HOME=/home/op gives /home/op/.local/state/zuvcfg/backups.
    if (absolute(home)) return in_folder(in_folder(in_folder(home, ".local"), "state"), ours);
    return "";
}

Backups backups_of(const Options& opt, const std::string& version) {
    if (opt.no_backup) return {"", version};
    // std::getenv returns char*, so its address does not fit the parameter; the lambda converts
    // the result.
    return {backup_folder([](const char* v) -> const char* { return std::getenv(v); }), version};
}

BackupResult backup_after_read(const Backups& b, const ConfigState& st, const FileHeader& h) {
    BackupResult r;
    if (b.folder.empty()) return r;
    ConfigState read = st;
    // The type follows the flag byte in the image, set on a copy so that the session's state stays
    // as it was.
    read.zuv_or_jex = (read.hardware.flag1 & kFlagJex) ? 1 : 0;
    FileHeader header = h;
    header.version = b.version;
    std::string text = config_text(read, header).text;
    std::string name = file_name_of(read, h.utc);
    BackupFile mine;
    // Parsing the new name back gives the call as file names spell it, with '_' for replaced
    // characters, so it can be compared with f.call.
    parse_name(name, &mine);
    for (const BackupFile& f : list_backups(b.folder)) {
        if (f.call != mine.call) continue;
        // Header lines such as the time change with every read, so only setting lines count.
        // Settings A, then B, then A again make three files, because the last is compared with B
        // alone.
        if (settings_lines(file_text(f.path)) == settings_lines(text)) return r;
        break;  // newest first: only the latest counts
    }
    std::string path = in_folder(b.folder, name);
    std::string why;
    if (!make_folders(b.folder, &why) || !platform::replace_file(path, text, &why)) {
        r.warning = "no backup: " + why;
        return r;
    }
    r.path = path;
    return r;
}

std::vector<BackupFile> list_backups(const std::string& folder) {
    std::vector<BackupFile> files;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list; an error on the way ends the list with
    // what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        BackupFile f;
        std::string name = it->path().filename().string();
        if (!parse_name(name, &f)) continue;
        f.path = in_folder(folder, name);
        files.push_back(f);
    }
    std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.call < b.call;
    });
    return files;
}

std::string backups_text(const std::vector<BackupFile>& files) {
    std::string out;
    for (const BackupFile& f : files) {
        const std::string& s = f.stamp;  // YYYYMMDD-HHMMSSZ
        // substr throws when it starts past the end; parse_name guarantees the 16 characters used
        // here.
        out += s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) +
               ":" + s.substr(11, 2) + ":" + s.substr(13, 2) + "Z  " + f.call + "  " + f.path +
               "\n";
    }
    return out;
}

int print_backups() {
    Backups b = backups_of(Options{}, "");
    std::fputs(backups_text(list_backups(b.folder)).c_str(), stdout);
    // Output is buffered, so a failed write may show only at the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace zuv
