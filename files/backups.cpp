#include "files/backups.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ascii.h"
#include "platform/files.h"

namespace zuv {
namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
    return platform::path_in(folder, name);
}

// "-YYYYMMDD-HHMMSSZ", the time in every backup's name.
constexpr std::size_t kStampLength = 17;

bool digits(const std::string& s, std::size_t from, std::size_t count) {
    if (count == 0) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The n of a name "...Z-n", cut from it; 1 where it has none.
int cut_serial(std::string& name) {
    std::size_t dash = name.find_last_of('-');
    if (name.empty() || name.back() == 'Z' || dash == std::string::npos || dash == 0 ||
        name[dash - 1] != 'Z' || name.size() - dash - 1 > 4 ||
        !digits(name, dash + 1, name.size() - dash - 1))
        return 1;
    auto n = platform::read_decimal(std::string_view(name).substr(dash + 1), 100000);
    name.resize(dash);
    return n ? static_cast<int>(n->value) : 1;
}

// The call, time and serial of a backup's name, CALL-YYYYMMDD-HHMMSSZ[-n].cfg; false for any
// other file.
bool parse_name(std::string name, BackupFile* f) {
    const std::string ext = ".cfg";
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    name.resize(name.size() - ext.size());
    f->serial = cut_serial(name);
    if (name.size() <= kStampLength) return false;
    std::size_t at = name.size() - kStampLength;
    std::string end = name.substr(at);
    if (end[0] != '-' || !digits(end, 1, 8) || end[9] != '-' || !digits(end, 10, 6) ||
        end[16] != 'Z')
        return false;
    f->call = name.substr(0, at);
    f->stamp = end.substr(1, 16);
    return true;
}

// The lines that set something: comments and blank lines are the header's and the notes'.
std::string settings_lines(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        out += line + "\n";
    }
    return out;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The state folder, with each missing folder above it, then the program's two folders in it,
// which are the user's alone: a backup is nobody else's business, and a folder that others
// can change is no place for one.
bool make_folders(const std::string& folder, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path ours = fs::path(folder).parent_path();
    fs::path part;
    for (const fs::path& name : ours.parent_path()) {
        part /= name;
        std::error_code ec;
        if (fs::is_directory(part, ec)) continue;
        // Something else of that name fails at the folder below it.
        if (fs::create_directory(part, ec))
            fs::permissions(part, fs::perms::owner_all, ec);
        else if (ec && ec != std::errc::file_exists) {
            *why = "cannot make " + part.string() + ": " + ec.message();
            return false;
        }
    }
    return platform::own_folder(ours.string(), why) && platform::own_folder(folder, why);
}

// The MYC line of a file's settings: two calls that make one file name are two units.
std::string unit_line(const std::string& settings) {
    std::string lines = "\n" + settings;
    std::size_t at = lines.find("\nMYC ");
    if (at == std::string::npos) return "";
    return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}

// Whether the unit's latest backup holds these settings already.
bool kept_already(const std::string& folder, const std::string& call, const std::string& settings) {
    for (const BackupFile& f : list_backups(folder)) {
        if (f.call != call) continue;
        std::string theirs = settings_lines(file_text(f.path));
        if (unit_line(theirs) != unit_line(settings)) continue;
        return theirs == settings;  // newest first: only the latest counts
    }
    return false;
}

}  // namespace

std::string backup_folder(const char* (*env)(const char*)) {
    auto absolute = [](const char* v) { return v && std::filesystem::path(v).is_absolute(); };
    const char* state = env("XDG_STATE_HOME");
    const std::string ours = in_folder("zuvcfg", "backups");
    if (absolute(state)) return in_folder(state, ours);
    const char* app_data = env("LOCALAPPDATA");  // Windows
    if (absolute(app_data)) return in_folder(app_data, ours);
    const char* home = env("HOME");
    if (absolute(home)) return in_folder(in_folder(in_folder(home, ".local"), "state"), ours);
    return "";
}

std::string file_name_of(const ConfigState& st, const std::tm& utc) {
    std::string call;
    for (char c : call_sign_of(st.device))
        call +=
            ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
                ? c
                : '_';
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%SZ.cfg", &utc);
    return (call.empty() ? "NOCALL" : call) + stamp;
}

Backups automatic_backups(const std::string& version) {
    Backups b{backup_folder([](const char* v) -> const char* { return std::getenv(v); }), version};
    if (b.folder.empty())
        b.nowhere = "no backup is kept: XDG_STATE_HOME and HOME are unset or not absolute paths";
    return b;
}

BackupResult backup_after_read(const Backups& b, const ConfigState& st, const FileHeader& h) {
    BackupResult r;
    if (b.folder.empty()) {
        if (!b.nowhere.empty() && !b.told->exchange(true)) r.warning = b.nowhere;
        return r;
    }
    if (!make_folders(b.folder, &r.warning)) {
        r.warning = "no backup: " + r.warning;
        return r;
    }
    ConfigState read = st;
    read.type = read.device.device_type();
    FileHeader header = h;
    header.version = b.version;
    std::string text = config_text(read, header).text;
    std::string name = file_name_of(read, h.utc);
    BackupFile mine;
    parse_name(name, &mine);
    if (kept_already(b.folder, mine.call, settings_lines(text))) return r;
    std::string why;
    r.path = platform::create_new_file(b.folder, name, text, platform::Readers::kOwner, &why);
    if (r.path.empty()) r.warning = "no backup: " + why;
    return r;
}

std::vector<BackupFile> list_backups(const std::string& folder) {
    std::vector<BackupFile> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        BackupFile f;
        std::string name = it->path().filename().string();
        if (!parse_name(name, &f)) continue;
        f.path = in_folder(folder, name);
        files.push_back(f);
    }
    std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
        if (a.stamp != b.stamp) return a.stamp > b.stamp;
        return a.call != b.call ? a.call < b.call : a.serial > b.serial;
    });
    return files;
}

std::string backups_text(const std::vector<BackupFile>& files) {
    std::string out;
    for (const BackupFile& f : files) {
        const std::string& s = f.stamp;  // YYYYMMDD-HHMMSSZ
        out += s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) +
               ":" + s.substr(11, 2) + ":" + s.substr(13, 2) + "Z  " + f.call + "  " + f.path +
               "\n";
    }
    return out;
}

int print_backups() {
    Backups b = automatic_backups("");
    std::fputs(backups_text(list_backups(b.folder)).c_str(), stdout);
    return 0;  // the program's end flushes it and tells a failure with its reason
}

}  // namespace zuv
