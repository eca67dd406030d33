// Automatic backups against zuvsim: written by the reads of the console and of the modes,
// listed by --backups, and one of them put back onto the device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <set>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

// Runs the program to its end with its backups going under the given state folder. COM2 names a
// path that does not exist, so a test works only with the ports it passes in args.
Captured zuvcfg(const std::string& state, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {zuvcfg_path(), "--com2", "/nonexistent/com2"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, {"LC_ALL=C.UTF-8", "XDG_STATE_HOME=" + state});
}

// A failed ASSERT here returns from this helper only, and the calling test goes on; the same holds
// for type and quit.
void at_prompt(Terminal& t) {
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
}

// Types a line and waits for the screen drawn after its command.
void type(Terminal& t, const std::string& line) {
    // Taken before sending, so that only output caused by this line counts.
    std::size_t before = t.output().size();
    t.send(line + "\r");
    ASSERT_TRUE(t.wait_until(
        [&] {
            // The prompt the line is typed at would satisfy a plain prompt check at once. So the
            // output must first grow by more than the echo (over 4 bytes for DISP), and the typed
            // command must have gone from the screen.
            return t.output().size() > before + line.size() && t.fresh_prompt() &&
                   t.screen_text().find("cmd:  " + line) == std::string::npos;
        },
        8000))
        << t.screen_text();
}

// Waits for the process to end, so a test can then look at what it left on the device and on disk.
void quit(Terminal& t) {
    t.send("Q\r");
    ASSERT_EQ(t.wait_exit(5000), 1) << t.screen_text();  // Q ends with 1
}

// Builds the command line for a Terminal, with the simulator as the port and the further options
// last.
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
    // rfind with position 0 matches only at the start of the path, so this tests the folder and
    // the call that begins the file name.
    EXPECT_EQ(files[0].rfind(state + "/zuvcfg/backups/NOCALL-", 0), 0u) << files[0];
    EXPECT_NE(saved.err.find("zuvcfg: backup " + files[0] + "\n"), std::string::npos) << saved.err;
    std::ifstream in(files[0]);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The comparison starts at MODE on both sides, which leaves out whatever heading stands before
    // it in the file or on standard output.
    EXPECT_EQ(text.substr(text.find("MODE")), saved.out.substr(saved.out.find("MODE")));

    // the same configuration read again is no new backup
    EXPECT_EQ(zuvcfg(state, {"--port", sim.link(), "--show"}).status, 0);
    // Status 0 says the device and its own backup do not differ.
    EXPECT_EQ(zuvcfg(state, {"--port", sim.link(), "--diff", files[0]}).status, 0);
    EXPECT_EQ(backups_in(state).size(), 1u);

    Captured listed = zuvcfg(state, {"--backups"});
    EXPECT_EQ(listed.status, 0);
    // The stamp is 15 characters long and five more follow it in the name, hence 20 back from the
    // end. Below, index 8 is the dash and is skipped, so the time is read from index 9: 030405
    // becomes 03:04:05Z.
    std::string stamp = files[0].substr(files[0].size() - 20, 15);  // YYYYMMDD-HHMMSS
    EXPECT_EQ(listed.out, stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) +
                              " " + stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" +
                              stamp.substr(13, 2) + "Z  NOCALL  " + files[0] + "\n");

    // A second state folder keeps the backup made above out of this check.
    std::string none = temp_dir();
    Captured off = zuvcfg(none, {"--no-backup", "--port", sim.link(), "--save", "-"});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(backups_in(none).empty());
    // Listing when there are no backups is no error: status 0 and no output.
    Captured empty = zuvcfg(none, {"--backups"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

// The first session configures the unit, stores that and then spoils it; the second loads the
// backup and stores it again. Each session has a block of its own so that its Terminal is gone
// before the next one uses the same device.
TEST(Backups, TheConsoleKeepsOneAndOneIsRestoredByLoadAndPerm) {
    SimProcess sim({"--type", "zuv"});
    std::string state = temp_dir();
    std::string backup;
    std::string configured;
    {
        Terminal t(console(sim, {}), {"XDG_STATE_HOME=" + state});
        at_prompt(t);
        ASSERT_EQ(backups_in(state).size(), 1u) << "the start-up read";
        // The order matters: PERM stores the edits in the device, and the DISP after it reads them
        // back, which is what makes the second backup.
        for (const char* line : {"MYC N0ABC-7", "B 30", "BT hello", "PERM", "DISP"}) type(t, line);
        std::vector<std::string> files = backups_in(state);
        ASSERT_EQ(files.size(), 2u) << "DISP read a changed configuration";
        // The list is sorted by name, not by age. N0ABC-7 comes before NOCALL because the digit 0
        // sorts before the letter O, so the newer backup is the first entry.
        backup = files[0];
        EXPECT_EQ(backup.rfind(state + "/zuvcfg/backups/N0ABC-7-", 0), 0u) << backup;
        // Must be read after PERM and before INIT, as it is the state that the restore is measured
        // against.
        configured = sim.eeprom_text();
        type(t, "INIT");  // the mistake
        quit(t);
    }
    // Without a real change here the restore below would pass without having done anything.
    ASSERT_NE(sim.eeprom_text(), configured);
    {
        // Loading only fills the console's configuration; the device gets it with PERM. As this
        // session keeps no backups, the count at the end stays at 2.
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
    // A regular file stands where the state folder should be, so no folder can be made beneath it
    // and the backup fails.
    std::string blocker = temp_dir() + "/file";
    std::ofstream(blocker) << "x";
    Terminal t(console(sim, {}), {"XDG_STATE_HOME=" + blocker});
    at_prompt(t);
    EXPECT_EQ(t.screen_text().find("backup"), std::string::npos) << t.screen_text();
    // Marks the output so far, so that the search below covers only what comes after Q is sent.
    std::size_t before = t.output().size();
    t.send("Q\r");
    ASSERT_EQ(t.wait_exit(5000), 1);
    std::string after = t.output().substr(before);
    EXPECT_NE(after.find("zuvcfg: warning: no backup: cannot make " + blocker + "/zuvcfg"),
              std::string::npos)
        << after;
}

// With no place for backups the console says so once, when it has ended.
TEST(Backups, TheConsoleToldOfNoPlaceForBackupsOnceItHasEnded) {
    SimProcess sim;
    // putenv of a bare name removes the variable
    Terminal t(console(sim, {}), {"XDG_STATE_HOME", "HOME"});
    at_prompt(t);
    // Together with the read at start-up this makes two reads without a place for backups, so a
    // warning given per read would show up twice.
    type(t, "DISP");
    std::size_t before = t.output().size();
    t.send("Q\r");
    ASSERT_EQ(t.wait_exit(5000), 1);
    std::string after = t.output().substr(before);
    const std::string warning = "no backup is kept: XDG_STATE_HOME and HOME are unset";
    std::size_t at = after.find(warning);
    EXPECT_NE(at, std::string::npos) << after;
    // Searching again from one past the first match finds a second copy if there is one.
    EXPECT_EQ(after.find(warning, at + 1), std::string::npos) << after;
}

// --apply keeps what the device held before the write, and that backup applied puts it back.
TEST(Backups, ApplyKeepsWhatItOverwroteAndTheBackupUndoesIt) {
    SimProcess sim;
    std::string state = temp_dir();
    // Taken before anything is applied, to compare with the image once the backup has been put
    // back.
    std::string before = sim.eeprom_text();
    std::string file = temp_dir() + "/new.cfg";
    std::ofstream(file) << "MODE ZUV\nMYC N0ABC-7\nB 30\nBT hello\n";
    Captured applied = zuvcfg(state, {"--port", sim.link(), "--apply", file});
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    std::vector<std::string> files = backups_in(state);
    ASSERT_EQ(files.size(), 1u) << applied.err;
    EXPECT_EQ(files[0].rfind(state + "/zuvcfg/backups/NOCALL-", 0), 0u) << files[0];
    EXPECT_NE(applied.err.find("backup " + files[0]), std::string::npos) << applied.err;
    // Makes sure the first apply changed the device, so that undoing it proves something.
    ASSERT_NE(sim.eeprom_text(), before);

    // This run also reads the unit before writing, so it adds a backup of its own, counted at the
    // end.
    Captured undone = zuvcfg(state, {"--port", sim.link(), "--apply", files[0]});
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    // the image as it was; with B 0 again the old beacon text is not sent, as PERM does
    auto image = [](const std::string& ee) { return ee.substr(0, ee.find('\n')); };
    EXPECT_EQ(image(sim.eeprom_text()), image(before));
    EXPECT_EQ(backups_in(state).size(), 2u) << "the N0ABC-7 configuration it overwrote";
}

// A unit of image (hex) and beacon text, as zuvsim keeps its EEPROM.
std::unique_ptr<SimProcess> unit(const std::string& image, const std::string& beacon) {
    // The file has the same name for every unit, so each needs a folder of its own.
    std::string ee = temp_dir() + "/ee";
    std::string hex;
    // The bytes are taken as unsigned so that the shift cannot give a negative index. The letter
    // a, 0x61, becomes "61".
    for (unsigned char c : beacon) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the simulator is started on it.
    std::ofstream(ee) << "image " << image << "\nbeacon " << hex << "\nmorse \n";
    return std::make_unique<SimProcess>(std::vector<std::string>{"--eeprom", ee});
}

// The two images differ only in the six bytes of the call and the SSID byte after them: K1CALL
// with 07 and NOCALL with 00.
const std::string kK1Call = "FF01415004022001021E003C3C000F4750524D432F2F4B3143414C4C0700FF";
const std::string kNoCall = "FF01415004022001021E003C3C000F4750524D432F2F4E4F43414C4C0000FF";

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each path told after "backup " names a file that holds one of the beacon texts, each text
// once: every unit's backup was kept, none in the place of another.
void each_kept(const std::string& err, const std::vector<std::string>& files,
               const std::vector<std::string>& beacons) {
    std::vector<std::string> told;
    // The slash in the search text passes over warnings such as "no backup: ...", which name no
    // file. The path starts 7 characters past the match: with a match at 10 and the line end at
    // 40, it is the 23 characters from 17.
    for (std::size_t at = err.find("backup /"); at != std::string::npos;
         at = err.find("backup /", at + 1))
        told.push_back(err.substr(at + 7, err.find('\n', at) - at - 7));
    // Units may be reported in another order than the sorted file list, so the paths are sorted
    // before the two are compared.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, files) << err;
    // A set counts a text once however many files hold it. If one unit's backup had replaced
    // another's, a text would be missing and the size would fall short.
    std::set<std::string> found;
    for (const std::string& f : files)
        for (const std::string& b : beacons)
            if (text_of(f).find("\nBT " + b + "\n") != std::string::npos) found.insert(b);
    EXPECT_EQ(found.size(), beacons.size()) << err;
}

// Three units of one call read in the same second by one --apply.
TEST(Backups, AFleetOfOneCallKeepsABackupOfEachUnit) {
    // The units share one image, so only the beacon text tells their backups apart.
    const std::vector<std::string> beacons = {"first unit", "second unit", "third unit"};
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const std::string& b : beacons) sims.push_back(unit(kK1Call, b));
    std::string state = temp_dir();
    std::string club = temp_dir() + "/club.cfg";
    std::ofstream(club) << "MODE ZUV\nMYC N0ABC-7\nB 200\nBT club beacon\n";
    std::vector<std::string> args = {"--apply", club};
    // One process gets all three ports, so the backups with the same call are made within a single
    // run.
    for (const auto& s : sims) args.insert(args.end(), {"--port", s->link()});
    Captured applied = zuvcfg(state, args);
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    std::vector<std::string> files = backups_in(state);
    ASSERT_EQ(files.size(), 3u) << applied.err;
    for (const std::string& f : files) {
        EXPECT_EQ(f.rfind(state + "/zuvcfg/backups/K1CALL-7-", 0), 0u) << f;
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        // The mask keeps the permission bits: the owner may read and write, and nobody else has
        // access.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    each_kept(applied.err, files, beacons);
}

// NOCALL units saved by processes of their own at the same time, as the README's loop runs
// them: into one folder with --save, and into one backups folder.
TEST(Backups, ProcessesAtOnceKeepEachUnitsSaveAndBackup) {
    const std::vector<std::string> beacons = {"unit a", "unit b", "unit c", "unit d"};
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const std::string& b : beacons) sims.push_back(unit(kNoCall, b));
    // Both folders are shared by all the processes, so their file names can clash in either one.
    std::string state = temp_dir(), saves = temp_dir();
    std::vector<std::future<Captured>> runs;
    for (const auto& s : sims) {
        // The trailing slash gives --save a folder, and the program picks the file name itself.
        std::vector<std::string> args = {"--port", s->link(), "--save", saves + "/"};
        // The async policy starts each run on its own thread at once; a deferred run would wait
        // for get() and the processes would follow one another. args is copied because it ends
        // with the loop pass, while state outlives the futures.
        runs.push_back(std::async(std::launch::async, [&, args] { return zuvcfg(state, args); }));
    }
    std::string err;
    std::vector<std::string> printed;
    for (auto& r : runs) {
        // get() waits for the run, so once this loop ends every process has finished and the
        // folders can be listed.
        Captured c = r.get();
        EXPECT_EQ(c.status, 0) << c.err;
        err += c.err;
        // The first line of standard output is the path of the saved file.
        printed.push_back(c.out.substr(0, c.out.find('\n')));
    }
    // The runs were collected in the order of the units, while the folder is listed by name.
    std::sort(printed.begin(), printed.end());
    std::vector<std::string> saved = files_in(saves);
    EXPECT_EQ(printed, saved) << "each prints the file it wrote, as FOLDER/NAME";
    ASSERT_EQ(saved.size(), 4u);
    for (const std::string& f : saved) EXPECT_EQ(f.rfind(saves + "/NOCALL-", 0), 0u) << f;
    std::vector<std::string> files = backups_in(state);
    ASSERT_EQ(files.size(), 4u) << err;
    // The output of all runs is joined in err, so the paths told by separate processes are checked
    // as one list.
    each_kept(err, files, beacons);
}

// No place for backups: one warning says so, however many units are read.
TEST(Backups, NoPlaceForBackupsIsOneWarning) {
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const char* b : {"one", "two"}) sims.push_back(unit(kNoCall, b));
    std::string club = temp_dir() + "/club.cfg";
    std::ofstream(club) << "MODE ZUV\nMYC N0ABC-7\n";
    // Calls run_capture directly, because the zuvcfg helper would set XDG_STATE_HOME.
    std::vector<std::string> args = {zuvcfg_path(), "--apply", club};
    for (const auto& s : sims) args.insert(args.end(), {"--port", s->link()});
    // putenv of a bare name removes the variable
    Captured applied = run_capture(args, {"LC_ALL=C.UTF-8", "XDG_STATE_HOME", "HOME"});
    // The lack of backups does not fail the apply: both units are still written and the status is
    // 0.
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    const std::string warning =
        "zuvcfg: warning: no backup is kept: XDG_STATE_HOME and HOME are unset or not absolute "
        "paths\n";
    std::size_t at = applied.err.find(warning);
    EXPECT_NE(at, std::string::npos) << applied.err;
    EXPECT_EQ(applied.err.find(warning, at + 1), std::string::npos) << applied.err;
}

// A backups folder that is a link to another folder: no backup, the reason, nothing there.
TEST(Backups, ALinkedBackupsFolderGetsNothing) {
    SimProcess sim;
    std::string state = temp_dir(), elsewhere = temp_dir();
    // The parent is made by hand so that the link can be put in place before the program first
    // runs.
    ASSERT_EQ(mkdir((state + "/zuvcfg").c_str(), 0700), 0);
    // The target is an existing folder of the test's own, so following the link would leave a file
    // there for the last check to find.
    ASSERT_EQ(symlink(elsewhere.c_str(), (state + "/zuvcfg/backups").c_str()), 0);
    Captured saved = zuvcfg(state, {"--port", sim.link(), "--save", "-"});
    // The save itself succeeds; the refused backup is only a warning.
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.err.find("zuvcfg: warning: no backup: " + state +
                             "/zuvcfg/backups is a symbolic link\n"),
              std::string::npos)
        << saved.err;
    EXPECT_TRUE(files_in(elsewhere).empty());
}

}  // namespace
}  // namespace e2e
