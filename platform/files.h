#pragma once
// Files the program writes for the operator to keep: configurations and backups, each written
// whole or not at all. A failure says why, as "cannot write PATH: REASON", and leaves what was
// there as it was.
#include <filesystem>
#include <string>

namespace platform {

// Who may read a new file: its owner alone (backups), or whom the umask allows (--save).
enum class Readers { kOwner, kUmask };

// --save FILE. A regular file, or the one a symbolic link leads to, is replaced in its own
// folder by a new file with the old one's permission bits; a missing one is made as the umask
// allows; anything else (a device, a fifo) is written to as the shell's > writes to it.
bool save_file(const std::string& path, const std::string& text, std::string* why);

// A new file in folder, never in the place of one: named name, or where that is taken, name
// with "-2", "-3", ... before its extension. Synced to the disk with its folder entry. The
// path written, or "" with the reason in *why.
std::string create_new_file(const std::string& folder, const std::string& name,
                            const std::string& text, Readers readers, std::string* why);

// Makes path a folder of the user's own, as ssh wants ~/.ssh: made for the owner alone where
// it is missing, never through a link, and made so where it is the user's. false, with the
// reason in *why, where it is a link, no folder, another user's, or writable by others.
bool own_folder(const std::string& path, std::string* why);

// folder/name in the system's own separator, with no second one after a folder that ends in one.
inline std::string path_in(const std::string& folder, const std::string& name) {
    constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);
    bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == kSep);
    return ends ? folder + name : folder + kSep + name;
}

// The name create_new_file tries n-th: "a.cfg", then "a-2.cfg", "a-3.cfg", ...
inline std::string numbered(const std::string& name, int n) {
    if (n == 1) return name;
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) dot = name.size();
    return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

}  // namespace platform
