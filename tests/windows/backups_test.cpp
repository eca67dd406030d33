// Backups on Windows: under %LOCALAPPDATA%, and every path shown in the system's own form.
#include "files/backups.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

namespace zuv {
namespace {

// Stands in for the LOCALAPPDATA variable through env_of, so the test picks the root without
// touching the real environment. It checks the folder's path alone first, then writes a backup
// under a temporary root, finds it on disk and in the list, and removes the root.
std::string app_data;

const char* env_of(const char* name) {
    return std::string(name) == "LOCALAPPDATA" ? app_data.c_str() : nullptr;
}

TEST(WindowsBackups, LiveUnderLocalAppDataWithBackslashesOnly) {
    app_data = "C:\\Users\\op\\AppData\\Local";
    EXPECT_EQ(backup_folder(env_of), "C:\\Users\\op\\AppData\\Local\\zuvcfg\\backups");
    app_data = "\\relative";  // no drive: not a folder of its own
    EXPECT_EQ(backup_folder(env_of), "");

    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // The process id keeps runs at the same time in separate folders.
    std::string root = std::string(temp) + "zuv-backups-" + std::to_string(GetCurrentProcessId());
    app_data = root;
    Backups b{backup_folder(env_of), "9.9"};
    ConfigState st;
    load_default(st.device);
    FileHeader h{"", "COM1", "COM1", {}};
    // Years count from 1900 and months from 0: this is 23 December 2026.
    h.utc.tm_year = 126;
    h.utc.tm_mon = 11;
    h.utc.tm_mday = 23;
    BackupResult r = backup_after_read(b, st, h);
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(r.path.find('/'), std::string::npos) << r.path;
    EXPECT_EQ(r.path.rfind(root + "\\zuvcfg\\backups\\", 0), 0u) << r.path;
    EXPECT_TRUE(std::filesystem::exists(r.path)) << r.path;
    std::vector<BackupFile> listed = list_backups(b.folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, r.path);
    std::error_code ec;
    // With ec given, a failed removal does not throw.
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace zuv
