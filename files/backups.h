#pragma once
// Automatic backups: after every good read of a device its configuration is kept, in the
// file format, in a folder of the user's state. A unit is known by its call sign and SSID,
// as the device holds nothing else that names it; a backup is written only when the
// settings differ from that unit's latest one, so a folder of backups is a history of
// changes, not of reads.
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "files/config_file.h"

namespace zuv {

// $XDG_STATE_HOME/zuvcfg/backups, else %LOCALAPPDATA%/zuvcfg/backups (Windows), else
// ~/.local/state/zuvcfg/backups; empty when no such variable gives an absolute path. env: getenv in
// the program, a table in tests.
std::string backup_folder(const char* (*env)(const char*));

// Where the backups go; an empty folder keeps none (--no-backup, or no place for them).
struct Backups {
    std::string folder;
    std::string version;  // the program's, for the header
    // Why there is no folder when the program found no place for it; told by the first read
    // of a run alone, however many units it reads.
    std::string nowhere{};
    std::shared_ptr<std::atomic<bool>> told = std::make_shared<std::atomic<bool>>(false);
};

struct BackupResult {
    std::string path;     // the file written; empty when none was
    std::string warning;  // why the backup could not be written; empty when it was or
                          // when none was needed
};
// The backups of the program, in backup_folder; with the reason when it finds none.
Backups automatic_backups(const std::string& version);
// The name of a saved file in a folder: CALL[-SSID]-YYYYMMDD-HHMMSSZ.cfg.
std::string file_name_of(const ConfigState& st, const std::tm& utc);

// Call after a read that got the device's configuration. h.version is ignored (b's is used).
// A backup is a new file, never one in the place of another: a name taken (by another unit
// of the same call, read in the same second) gets a suffix. Safe to call from several
// threads and processes at once.
BackupResult backup_after_read(const Backups& b, const ConfigState& st, const FileHeader& h);

// One backup in the folder, as its name tells.
struct BackupFile {
    std::string call;   // "CALL" or "CALL-SSID", as in the name
    std::string stamp;  // "YYYYMMDD-HHMMSSZ"
    int serial = 1;     // n of a name ending "Z-n.cfg", taken when the plain one was
    std::string path;
};
// The backups of the folder, newest first; a missing folder has none.
std::vector<BackupFile> list_backups(const std::string& folder);
// --backups: one line each, "YYYY-MM-DD HH:MM:SSZ  CALL  PATH".
std::string backups_text(const std::vector<BackupFile>& files);
// --backups: the list on standard output; exit status 0.
int print_backups();

}  // namespace zuv
