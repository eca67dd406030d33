// Automatic backups against zuvsim: written by the reads of the console and of the modes,
// listed by --backups, and one of them put back onto the device.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// The backups folder of a state home, its files sorted by name.
std::vector<std::string> backups_in(const std::string& state) {
    std::vector<std::string> out;
    std::string folder = state + "/zuvcfg/backups";
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

Captured zuvcfg(const std::string& state, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, {"LC_ALL=C.UTF-8", "XDG_STATE_HOME=" + state});
}

void at_prompt(Terminal& t) {
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
}

// Types a line and waits for the screen drawn after its command.
void type(Terminal& t, const std::string& line) {
    std::size_t before = t.output().size();
    t.send(line + "\r");
    ASSERT_TRUE(t.wait_until(
        [&] {
            return t.output().size() > before + line.size() && t.fresh_prompt() &&
                   t.screen_text().find("cmd:  " + line) == std::string::npos;
        },
        8000))
        << t.screen_text();
}

void quit(Terminal& t) {
    t.send("Q\r");
    ASSERT_EQ(t.wait_exit(5000), 1) << t.screen_text();  // Q ends with 1
}

std::vector<std::string> console(const SimProcess& sim, const std::vector<std::string>& more) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2", "--port",
                                     sim.link()};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

TEST(Backups, TheModesReadsKeepOneAndBackupsListsIt) {
    SimProcess sim;
    std::string state = temp_dir();
    Captured saved = zuvcfg(state, {"--port", sim.link(), "--save", "-"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<std::string> files = backups_in(state);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind(state + "/zuvcfg/backups/NOCALL-", 0), 0u) << files[0];
    EXPECT_NE(saved.err.find("zuvcfg: backup " + files[0] + "\n"), std::string::npos) << saved.err;
    std::ifstream in(files[0]);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.substr(text.find("MODE")), saved.out.substr(saved.out.find("MODE")));

    // the same configuration read again is no new backup
    EXPECT_EQ(zuvcfg(state, {"--port", sim.link(), "--show"}).status, 0);
    EXPECT_EQ(zuvcfg(state, {"--port", sim.link(), "--diff", files[0]}).status, 0);
    EXPECT_EQ(backups_in(state).size(), 1u);

    Captured listed = zuvcfg(state, {"--backups"});
    EXPECT_EQ(listed.status, 0);
    std::string stamp = files[0].substr(files[0].size() - 20, 15);  // YYYYMMDD-HHMMSS
    EXPECT_EQ(listed.out, stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) +
                              " " + stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" +
                              stamp.substr(13, 2) + "Z  NOCALL  " + files[0] + "\n");

    std::string none = temp_dir();
    Captured off = zuvcfg(none, {"--no-backup", "--port", sim.link(), "--save", "-"});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(backups_in(none).empty());
    Captured empty = zuvcfg(none, {"--backups"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(Backups, TheConsoleKeepsOneAndOneIsRestoredByLoadAndPerm) {
    SimProcess sim({"--type", "zuv"});
    std::string state = temp_dir();
    std::string backup;
    std::string configured;
    {
        Terminal t(console(sim, {}), {"XDG_STATE_HOME=" + state});
        at_prompt(t);
        ASSERT_EQ(backups_in(state).size(), 1u) << "the start-up read";
        for (const char* line : {"MYC N0ABC-7", "B 30", "BT hello", "PERM", "DISP"}) type(t, line);
        std::vector<std::string> files = backups_in(state);
        ASSERT_EQ(files.size(), 2u) << "DISP read a changed configuration";
        backup = files[0];
        EXPECT_EQ(backup.rfind(state + "/zuvcfg/backups/N0ABC-7-", 0), 0u) << backup;
        configured = sim.eeprom_text();
        type(t, "INIT");  // the mistake
        quit(t);
    }
    ASSERT_NE(sim.eeprom_text(), configured);
    {
        Terminal t(console(sim, {"--no-backup", "--load", backup}), {"XDG_STATE_HOME=" + state});
        at_prompt(t);
        type(t, "PERM");
        quit(t);
    }
    EXPECT_EQ(sim.eeprom_text(), configured);
    EXPECT_EQ(backups_in(state).size(), 2u) << "--no-backup";
}

TEST(Backups, TheConsoleToldOfAFailedBackupOnlyOnceItHasEnded) {
    SimProcess sim;
    std::string blocker = temp_dir() + "/file";
    std::ofstream(blocker) << "x";
    Terminal t(console(sim, {}), {"XDG_STATE_HOME=" + blocker});
    at_prompt(t);
    EXPECT_EQ(t.screen_text().find("backup"), std::string::npos) << t.screen_text();
    std::size_t before = t.output().size();
    t.send("Q\r");
    ASSERT_EQ(t.wait_exit(5000), 1);
    std::string after = t.output().substr(before);
    EXPECT_NE(after.find("zuvcfg: warning: no backup: cannot make " + blocker + "/zuvcfg"),
              std::string::npos)
        << after;
}

// --apply keeps what the device held before the write, and that backup applied puts it back.
TEST(Backups, ApplyKeepsWhatItOverwroteAndTheBackupUndoesIt) {
    SimProcess sim;
    std::string state = temp_dir();
    std::string before = sim.eeprom_text();
    std::string file = temp_dir() + "/new.cfg";
    std::ofstream(file) << "MODE ZUV\nMYC N0ABC-7\nB 30\nBT hello\n";
    Captured applied = zuvcfg(state, {"--port", sim.link(), "--apply", file});
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    std::vector<std::string> files = backups_in(state);
    ASSERT_EQ(files.size(), 1u) << applied.err;
    EXPECT_EQ(files[0].rfind(state + "/zuvcfg/backups/NOCALL-", 0), 0u) << files[0];
    EXPECT_NE(applied.err.find("backup " + files[0]), std::string::npos) << applied.err;
    ASSERT_NE(sim.eeprom_text(), before);

    Captured undone = zuvcfg(state, {"--port", sim.link(), "--apply", files[0]});
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    // the image as it was; with B 0 again the old beacon text is not sent, as PERM does
    auto image = [](const std::string& ee) { return ee.substr(0, ee.find('\n')); };
    EXPECT_EQ(image(sim.eeprom_text()), image(before));
    EXPECT_EQ(backups_in(state).size(), 2u) << "the N0ABC-7 configuration it overwrote";
}

}  // namespace
}  // namespace e2e
