// Automatic backups: when one is written, where, and how the folder is listed.
#include "files/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "cli/options.h"

namespace zuv {
namespace {

std::string temp_folder() {
    std::string t = "/tmp/zuv-backups-XXXXXX";
    // mkdtemp writes over the Xs in the string's own buffer, so t then names a new folder; nothing
    // here removes it afterwards.
    EXPECT_NE(mkdtemp(t.data()), nullptr);
    return t;
}

// The default record is a JEX encoder's.
ConfigState device(const std::string& text) {
    ConfigState st;
    load_default(st.device);
    Script s = check_script("t.cfg", text);
    EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0]);
    apply_script(st, s);
    return st;
}

FileHeader read_at(int hour, int minute) {
    FileHeader h{"", "COM1", "/dev/sim", {}};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2026-12-23; with the seconds left at
    // zero, 10:01 gives the stamp 20261223-100100Z.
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
    // The steps share one folder, so their order matters. At minute 5 the latest N0ABC-7 file is
    // the changed one of minute 3, so going back to the first settings counts as a difference; at
    // minute 6 the latest equals them again.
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
    // The latest N0ABC-7 backup holds the other settings, so only the empty folder name can be
    // what stops this one.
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
    // The warning names the first folder that cannot be made, zuvcfg, and not the backups folder
    // below it; find leaves room for a reason after the path.
    EXPECT_NE(r.warning.find("no backup: cannot make " + blocker + "/zuvcfg"), std::string::npos)
        << r.warning;
}

TEST(Backups, ListedNewestFirstAcrossUnits) {
    std::string folder = temp_folder();
    // Five of the ten names are backups. The rest have no stamp, a stamp split by a hyphen, a
    // suffix that is not a number, or something after .cfg.
    for (const char* name :
         {"N0ABC-7-20261223-100100Z.cfg", "W1AW-20261224-000000Z.cfg", "N0ABC-20261223-100100Z.cfg",
          "N0ABC-7-20251231-235959Z.cfg", "notes.txt", "N0ABC-2026-1223-100100Z.cfg",
          "N0ABC-7-20261223-100100Z.cfg.Ab12Cd", "N0ABC-7-20261223-100100Z-2.cfg",
          "N0ABC-7-20261223-100100Z-x.cfg", "N0ABC-7-20261223-100100Z.cfg.1-2.tmp"})
        std::ofstream(folder + "/" + name) << "MODE ZUV\n";
    // Time decides first. At 10:01:00 the call N0ABC comes before N0ABC-7, and within N0ABC-7 the
    // file numbered -2 comes before the unnumbered one, as the higher number is the later backup.
    EXPECT_EQ(backups_text(list_backups(folder)),
              "2026-12-24 00:00:00Z  W1AW  " + folder + "/W1AW-20261224-000000Z.cfg\n" +
                  "2026-12-23 10:01:00Z  N0ABC  " + folder + "/N0ABC-20261223-100100Z.cfg\n" +
                  "2026-12-23 10:01:00Z  N0ABC-7  " + folder + "/N0ABC-7-20261223-100100Z-2.cfg\n" +
                  "2026-12-23 10:01:00Z  N0ABC-7  " + folder + "/N0ABC-7-20261223-100100Z.cfg\n" +
                  "2025-12-31 23:59:59Z  N0ABC-7  " + folder + "/N0ABC-7-20251231-235959Z.cfg\n");
    EXPECT_TRUE(list_backups(folder + "/missing").empty());
}

// Units that a folder cannot tell apart by name: the same call read in the same second, and
// calls that make one file name. Each gets a file of its own, none replaced.
TEST(Backups, EveryUnitOfOneNameAndSecondIsKept) {
    std::string folder = temp_folder() + "/zuvcfg/backups";
    Backups b{folder, "9.9"};
    struct Unit {
        const char* what;
        ConfigState st;
        const char* written;
    };
    // All are read at 10:01, so names collide and a number is added, from -2 up. Both / and .
    // become _ in a file name. In the last row the newest _ file is the one of ".", so the
    // comparison must go by the call itself, or / would be written again.
    const Unit units[] = {
        {"the first", device("MODE JEX\nMYC N0ABC-7\nB 10\nBT one\n"),
         "N0ABC-7-20261223-100100Z.cfg"},
        {"the same call", device("MODE JEX\nMYC N0ABC-7\nB 20\nBT two\n"),
         "N0ABC-7-20261223-100100Z-2.cfg"},
        {"and another", device("MODE JEX\nMYC N0ABC-7\nB 30\nBT three\n"),
         "N0ABC-7-20261223-100100Z-3.cfg"},
        {"a call of /", device("MODE JEX\nMYC /\n"), "_-20261223-100100Z.cfg"},
        {"a call of .", device("MODE JEX\nMYC .\n"), "_-20261223-100100Z-2.cfg"},
        {"/ again, unchanged: the latest of its own call counts", device("MODE JEX\nMYC /\n"), ""},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(u.what);
        BackupResult r = backup_after_read(b, u.st, read_at(10, 1));
        EXPECT_EQ(r.warning, "");
        // Stops at the first wrong path, since the rows after it count on the files made so far.
        ASSERT_EQ(r.path, *u.written ? folder + "/" + u.written : "");
        if (r.path.empty()) continue;
        std::string text = read_text(r.path);
        std::string mine = config_text(u.st, read_at(10, 1)).text;
        // Compares from MODE on, which leaves the header out; a text without MODE would make
        // substr throw.
        EXPECT_EQ(text.substr(text.find("MODE")), mine.substr(mine.find("MODE")));
        struct stat sb {};
        ASSERT_EQ(stat(r.path.c_str(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 0777, 0600u) << "a backup is its owner's alone";
    }
    std::vector<BackupFile> listed = list_backups(folder);
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].path, folder + "/N0ABC-7-20261223-100100Z-3.cfg") << "the latest first";
    EXPECT_EQ(listed[2].path, folder + "/N0ABC-7-20261223-100100Z.cfg");
    // The call shown is the one in the file name, so the units / and . are both listed as _; they
    // come after the three files of N0ABC-7.
    EXPECT_EQ(listed[3].call, "_");
}

// The units of a fleet back up from threads of their own, all in the same second.
TEST(Backups, UnitsBackedUpAtOnceEachKeepTheirOwn) {
    std::string folder = temp_folder() + "/zuvcfg/backups";
    Backups b{folder, "9.9"};
    constexpr int kUnits = 8;
    std::vector<ConfigState> states;
    // Without MYC the units all share the default record's call, so their file names collide; B,
    // from 1 to 8, tells them apart.
    for (int i = 0; i < kUnits; ++i)
        states.push_back(device("MODE JEX\nB " + std::to_string(i + 1) + "\nBT unit\n"));
    // Sized before the threads start, so each writes its own element without a lock and nothing is
    // moved under them.
    std::vector<BackupResult> results(kUnits);
    std::vector<std::thread> threads;
    // i is copied into each thread because the loop goes on changing it; the rest is shared by
    // reference and outlives the joins.
    for (int i = 0; i < kUnits; ++i)
        threads.emplace_back(
            [&, i] { results[i] = backup_after_read(b, states[i], read_at(9, 0)); });
    for (std::thread& t : threads) t.join();
    std::set<std::string> paths;
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].warning, "");
        ASSERT_FALSE(results[i].path.empty());
        paths.insert(results[i].path);
        EXPECT_NE(read_text(results[i].path).find("\nB " + std::to_string(i + 1) + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(kUnits));
    EXPECT_EQ(list_backups(folder).size(), static_cast<std::size_t>(kUnits));
}

// A backups folder that is not the user's own gets nothing, and is left as it was.
TEST(Backups, AFolderNotTheUsersOwnGetsNoBackupAndSaysWhy) {
    std::string state = temp_folder();
    std::string elsewhere = temp_folder();
    std::ofstream(elsewhere + "/file") << "x";
    // chmod sets the mode whatever the umask is; the test ends by checking that it is still 0644.
    ASSERT_EQ(chmod((elsewhere + "/file").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((state + "/zuvcfg").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::string backups;  // made before the read: a link to it, or a folder of that mode
        mode_t mode;
        std::string warning;
    };
    const std::string folder = state + "/zuvcfg/backups";
    const Case cases[] = {
        {"a link to a folder", elsewhere, 0, "no backup: " + folder + " is a symbolic link"},
        {"a link to a file", elsewhere + "/file", 0,
         "no backup: " + folder + " is a symbolic link"},
        {"writable by others", "", 0777,
         "no backup: " + folder + " can be written by its group or others"},
        {"ours, open to read: made private", "", 0755, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself and not what it points to, so elsewhere survives from one case to
        // the next.
        std::filesystem::remove_all(folder);
        if (!c.backups.empty()) {
            ASSERT_EQ(symlink(c.backups.c_str(), folder.c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            // mkdir's mode is cut by the umask, 0777 becoming 0755 under 022, which would hide the
            // case of a folder that others can write.
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        }
        BackupResult r =
            backup_after_read(Backups{folder, "9.9"}, device("MODE JEX\n"), read_at(10, 0));
        EXPECT_EQ(r.warning, c.warning);
        EXPECT_EQ(r.path.empty(), !c.warning.empty());
    }
    // Looks at what the last case left behind, so the 0755 case has to stay last.
    struct stat sb {};
    ASSERT_EQ(stat(folder.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((state + "/zuvcfg").c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u) << "the program's folder above it too";
    ASSERT_EQ(stat((elsewhere + "/file").c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0644u) << "a link's target keeps its mode";
    // The first case linked to this folder; a backup that followed the link would be listed here.
    EXPECT_EQ(list_backups(elsewhere).size(), 0u);
}

// The variables of the process for one test, given back after it.
struct Env {
    // nullopt marks a variable that was unset, so that the destructor unsets it again instead of
    // leaving it empty.
    std::map<std::string, std::optional<std::string>> saved;
    explicit Env(const std::map<std::string, const char*>& set) {
        for (const auto& [name, value] : set) {
            const char* old = std::getenv(name.c_str());
            // Copied before setenv, which may make the pointer from getenv invalid.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
        }
    }
    ~Env() {
        for (const auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
};

TEST(Backups, NoPlaceForThemIsToldOnceARun) {
    // HOME is set but relative, and that counts as having none.
    Env env({{"XDG_STATE_HOME", nullptr}, {"LOCALAPPDATA", nullptr}, {"HOME", "relative"}});
    Backups b = backups_of(Options{}, "1");
    ASSERT_EQ(b.folder, "");
    Backups copy = b;  // as each unit of a fleet has
    ConfigState st = device("MODE ZUV\n");
    EXPECT_EQ(backup_after_read(b, st, read_at(10, 0)).warning,
              "no backup is kept: XDG_STATE_HOME and HOME are unset or not absolute paths");
    // The warning given through b also silences the copy, so copies have to share the mark that it
    // was told.
    EXPECT_EQ(backup_after_read(copy, st, read_at(10, 1)).warning, "");
    EXPECT_EQ(backup_after_read(b, st, read_at(10, 2)).warning, "");
    Options off;
    off.no_backup = true;
    EXPECT_EQ(backup_after_read(backups_of(off, "1"), st, read_at(10, 0)).warning, "")
        << "--no-backup asked for none";
}

std::map<std::string, std::string> fake_env;
const char* env_of(const char* name) {
    // The pointer returned belongs to fake_env and lasts until that is assigned again; a missing
    // name gives null, a variable set to nothing gives "".
    auto it = fake_env.find(name);
    return it == fake_env.end() ? nullptr : it->second.c_str();
}

TEST(Backups, TheFolderOfTheStateAndTheOptions) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string folder;
    };
    // An XDG_STATE_HOME that is empty or relative is passed over for HOME, and LOCALAPPDATA goes
    // before HOME; with none of them there is no folder.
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
    // The message keeps --backups first although --monitor was given first.
    EXPECT_EQ(parse_options({"--monitor", "--backups"}, env_of).error,
              "--backups and --monitor cannot go together");
}

}  // namespace
}  // namespace zuv
