// Automatic backups: when one is written, where, and how the folder is listed.
#include "console/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace zuv {
namespace {

std::string temp_folder() {
    std::string t = "/tmp/zuv-backups-XXXXXX";
    EXPECT_NE(mkdtemp(t.data()), nullptr);
    return t;
}

// The default record is a JEX encoder's.
ConfigState device(const std::string& text) {
    ConfigState st;
    load_default(st.hardware);
    Script s = check_script("t.cfg", text);
    EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0]);
    apply_script(st, s);
    return st;
}

FileHeader read_at(int hour, int minute) {
    FileHeader h{"", "COM1", "/dev/sim", {}};
    h.utc.tm_year = 126;
    h.utc.tm_mon = 11;
    h.utc.tm_mday = 23;
    h.utc.tm_hour = hour;
    h.utc.tm_min = minute;
    return h;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Backups, WrittenOnlyWhenTheUnitsSettingsDifferFromItsLatest) {
    std::string folder = temp_folder() + "/state/zuvcfg/backups";  // none of it made yet
    Backups b{folder, "9.9"};
    ConfigState unit = device("MODE JEX\nMYC N0ABC-7\n");
    ConfigState changed = device("MODE JEX\nMYC N0ABC-7\nB 30\nBT hello\n");
    ConfigState other = device("MODE JEX\nMYC N0ABC-8\n");
    struct Step {
        const char* what;
        const ConfigState& st;
        int minute;
        const char* written;  // the name written, or "" for none
    };
    const Step steps[] = {
        {"the first read", unit, 1, "N0ABC-7-20261223-100100Z.cfg"},
        {"unchanged: only the header would differ", unit, 2, ""},
        {"changed", changed, 3, "N0ABC-7-20261223-100300Z.cfg"},
        {"another SSID is another unit", other, 4, "N0ABC-8-20261223-100400Z.cfg"},
        {"back as at first: the latest counts, not any", unit, 5, "N0ABC-7-20261223-100500Z.cfg"},
        {"unchanged again", unit, 6, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        BackupResult r = backup_after_read(b, s.st, read_at(10, s.minute));
        EXPECT_EQ(r.warning, "");
        EXPECT_EQ(r.path, *s.written ? folder + "/" + s.written : "");
    }
    EXPECT_EQ(list_backups(folder).size(), 4u);
    std::string text = read_text(folder + "/N0ABC-7-20261223-100300Z.cfg");
    EXPECT_EQ(text.rfind("# zuvcfg 9.9,", 0), 0u) << text;
    EXPECT_NE(text.find("\nMODE JEX\nMYC N0ABC-7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nB 30\nBT hello\n"), std::string::npos) << text;
    struct stat sb {};
    ASSERT_EQ(stat(folder.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    EXPECT_EQ(backup_after_read(Backups{"", "9.9"}, changed, read_at(11, 0)).path, "")
        << "no folder, no backup";
}

TEST(Backups, AFolderThatCannotBeMadeIsAWarningOnly) {
    // A file where a folder must be: even root cannot make a folder inside it.
    std::string blocker = temp_folder() + "/file";
    std::ofstream(blocker) << "x";
    BackupResult r = backup_after_read(Backups{blocker + "/zuvcfg/backups", "9.9"},
                                       device("MODE ZUV\n"), read_at(10, 0));
    EXPECT_EQ(r.path, "");
    EXPECT_NE(r.warning.find("no backup: cannot make " + blocker + "/zuvcfg"), std::string::npos)
        << r.warning;
}

TEST(Backups, ListedNewestFirstAcrossUnits) {
    std::string folder = temp_folder();
    for (const char* name :
         {"N0ABC-7-20261223-100100Z.cfg", "W1AW-20261224-000000Z.cfg", "N0ABC-20261223-100100Z.cfg",
          "N0ABC-7-20251231-235959Z.cfg", "notes.txt", "N0ABC-2026-1223-100100Z.cfg",
          "N0ABC-7-20261223-100100Z.cfg.Ab12Cd"})
        std::ofstream(folder + "/" + name) << "MODE ZUV\n";
    EXPECT_EQ(backups_text(list_backups(folder)),
              "2026-12-24 00:00:00Z  W1AW  " + folder + "/W1AW-20261224-000000Z.cfg\n" +
                  "2026-12-23 10:01:00Z  N0ABC  " + folder + "/N0ABC-20261223-100100Z.cfg\n" +
                  "2026-12-23 10:01:00Z  N0ABC-7  " + folder + "/N0ABC-7-20261223-100100Z.cfg\n" +
                  "2025-12-31 23:59:59Z  N0ABC-7  " + folder + "/N0ABC-7-20251231-235959Z.cfg\n");
    EXPECT_TRUE(list_backups(folder + "/missing").empty());
}

std::map<std::string, std::string> fake_env;
const char* env_of(const char* name) {
    auto it = fake_env.find(name);
    return it == fake_env.end() ? nullptr : it->second.c_str();
}

TEST(Backups, TheFolderOfTheStateAndTheOptions) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string folder;
    };
    const Case cases[] = {
        {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/s/zuvcfg/backups"},
        {{{"HOME", "/h"}}, "/h/.local/state/zuvcfg/backups"},
        {{{"LOCALAPPDATA", "/a"}, {"HOME", "/h"}}, "/a/zuvcfg/backups"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/state/zuvcfg/backups"},
        {{{"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, "/h/.local/state/zuvcfg/backups"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        fake_env = c.env;
        EXPECT_EQ(backup_folder(env_of), c.folder);
    }
    fake_env = {};
    EXPECT_TRUE(parse_options({"--no-backup"}, env_of).no_backup);
    EXPECT_EQ(backups_of(parse_options({"--no-backup"}, env_of), "1").folder, "");
    EXPECT_TRUE(parse_options({"--backups"}, env_of).list_backups);
    EXPECT_EQ(parse_options({"--backups", "--save", "x"}, env_of).error,
              "--backups and --save cannot go together");
    EXPECT_EQ(parse_options({"--monitor", "--backups"}, env_of).error,
              "--backups and --monitor cannot go together");
}

}  // namespace
}  // namespace zuv
