// Configuration files: what a file may hold, and the round trip of any configuration the
// commands can make through a file onto a fresh device.
#include "files/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

#include "cli/modes.h"
#include "config/settings.h"
#include "link/framing.h"
#include "link/transfer.h"
#include "tests/support/random_device.h"
#include "tests/support/random_lines.h"
#include "tests/support/session_fixture.h"
#include "tests/support/settable.h"

namespace zuv {
using testing_support::settable;
namespace {

using testing_support::make_device;
using testing_support::SessionFixture;

// What --diff prints for a device: the file applied to it, against it.
std::vector<std::string> diff_on(const Script& script, const ConfigState& device) {
    ConfigState file = device;
    apply_script(file, script);
    return diff_lines(script, file, device);
}

struct BadFile {
    const char* what;
    std::string text;
    const char* message;  // the start of the one error
};

TEST(ConfigFile, EveryBadLineIsNamedWithItsReason) {
    const BadFile cases[] = {
        {"unknown command", "MODE ZUV\nXYZ 1\n", "f.cfg:2: \"XYZ 1\": unknown command XYZ"},
        {"an action", "MODE ZUV\nPERM\n",
         "f.cfg:2: \"PERM\": PERM is a module or console command; a file holds settings only"},
        {"help by alias", "MODE JEX\nhelp B\n", "f.cfg:2: \"help B\": H is a module"},
        {"reset", "MODE ZUV\nRESET\n", "f.cfg:2: \"RESET\": RESET is a module"},
        {"a clamped interval", "MODE ZUV\nB 300\n",
         "f.cfg:2: \"B 300\": the console would clamp, cut or refuse this and take \"B 254\""},
        {"no number", "MODE ZUV\nPER x\n", "f.cfg:2: \"PER x\": the console would clamp"},
        {"a clamped SSID", "MODE ZUV\nMYC N0ABC-16\n",
         "f.cfg:2: \"MYC N0ABC-16\": the console would clamp"},
        {"a cut call", "MODE ZUV\nMYC N0ABCDE\n",
         "f.cfg:2: \"MYC N0ABCDE\": the console would clamp"},
        {"a cut path", "MODE JEX\nVIA A,B,C,D,E,F,G,H\n",
         "f.cfg:2: \"VIA A,B,C,D,E,F,G,H\": the console would clamp"},
        {"a short filter", "MODE ZUV\nSTR GP\n", "f.cfg:2: \"STR GP\": the console would clamp"},
        {"PTT out of range", "MODE ZUV\nPTT 2\n", "f.cfg:2: \"PTT 2\": the console would clamp"},
        {"an unknown type", "MODE ABC\n", "f.cfg:1: \"MODE ABC\": the console would clamp"},
        {"a long beacon text", "MODE ZUV\nB 5\nBT " + std::string(90, 'x') + "\n",
         "f.cfg:3: \"BT xxx"},
        {"BT while B is 0", "MODE ZUV\nB 0\nBT hello\n",
         "f.cfg:3: \"BT hello\": the beacon interval (B) must be non-zero"},
        {"CWI it cannot send", "MODE ZUV\nCW 3\nCWI a!b\n",
         "f.cfg:3: \"CWI a!b\": the CW ID cannot send"},
        {"a setting of the other type", "MODE ZUV\nTXDP 10\n",
         "f.cfg:2: \"TXDP 10\": TXDP does nothing on the ZUV module"},
        {"a line over 128 characters", "MODE ZUV\nB 5\nBT " + std::string(126, 'x') + "\n",
         "f.cfg:3: \"BT xxx"},
        {"bytes not UTF-8", "MODE ZUV\nMYC \xC3\x28\n",
         "f.cfg:2: \"MYC \\xc3(\": bytes that are not UTF-8"},
        // control characters are shown escaped, never sent to the terminal, and a NUL does
        // not cut the message short
        {"an escape sequence", "MODE ZUV\nB 5\nBT \x1b]52;c;aGk=\x07\n",
         "f.cfg:3: \"BT \\x1b]52;c;aGk=\\x07\": character U+001B has no code page 437 form"},
        {"a NUL", std::string("MODE ZUV\nMYC A\0B\n", 17),
         "f.cfg:2: \"MYC A\\0B\": character U+0000 has no code page 437 form"},
        {"a C1 control", "MODE ZUV\nMYC A\xC2\x9B\n",
         "f.cfg:2: \"MYC A\\xc2\\x9b\": character U+009B"},
        // a second MODE would reset what the lines before it gave
        {"MODE twice", "MODE ZUV\nPER 5\nMODE JEX\n",
         "f.cfg:3: \"MODE JEX\": MODE given again (first on line 1): a file has one MODE"},
        {"the same MODE twice", "MODE ZUV\nMODE ZUV\n", "f.cfg:2: \"MODE ZUV\": MODE given again"},
        // alone, a setting command gives its default
        {"a bare MYC", "MODE ZUV\nMYC\n",
         "f.cfg:2: \"MYC\": no value; in a file every setting but VIA needs one"},
        {"a bare MYC with blanks", "MODE ZUV\nMYC  \t\n", "f.cfg:2: \"MYC  \\x09\": no value"},
        {"a bare B", "MODE JEX\nB\n", "f.cfg:2: \"B\": no value"},
        {"a bare BT", "MODE ZUV\nB 5\nBT \n", "f.cfg:3: \"BT \": no value"},
        {"a bare MODE", "MODE\n", "f.cfg:1: \"MODE\": no value"},
        {"no code page 437 form", "MODE ZUV\nMYC \xE2\x82\xAC\n",
         "f.cfg:2: \"MYC \xE2\x82\xAC\": character U+20AC has no code page 437 form"},
        {"separators alone", "MODE ZUV\n , ,\n", "f.cfg:2: \" , ,\": no command, separators alone"},
        {"no MODE line", "# nothing\n\n", "f.cfg: no MODE line"},
        {"MODE not first", "B 5\nMODE ZUV\n", "f.cfg:1: \"B 5\": the settings come after MODE"},
        {"an empty file", "", "f.cfg: an empty file"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        Script s = check_script("f.cfg", c.text);
        ASSERT_EQ(s.errors.size(), 1u) << (s.errors.empty() ? "" : s.errors[1]);
        EXPECT_EQ(s.errors[0].rfind(c.message, 0), 0u) << s.errors[0];
    }
    // the line too long is told as that, not as a cut text
    Script s = check_script("f.cfg", "MODE ZUV\nB 5\nBT " + std::string(126, 'x') + "\n");
    EXPECT_NE(s.errors.at(0).find("over 128 characters"), std::string::npos);
}

TEST(ConfigFile, TakesCrlfBomCommentsAndTheConsolesOwnSpellings) {
    std::string text =
        "\xEF\xBB\xBF# a comment\r\n\r\nMODE jex\r\n  myc n0abc-07\r\nVIA wide1-1, WIDE2-1\r\n"
        "B 030\r\nBT caf\xC3\xA9 # not a comment\r\nTELE 10\r\nB 20\r\n";
    Script s = check_script("f.cfg", text);
    ASSERT_TRUE(s.ok()) << s.errors[0];
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0], "f.cfg:9: B given again (first on line 6): this one wins");
    ConfigState st;
    load_default(st.device);
    apply_script(st, s);
    EXPECT_EQ(st.type, DeviceType::kJex);
    EXPECT_EQ(call_sign_of(st.device), "N0ABC-7");
    EXPECT_EQ(st.device.beacon(), 20);
    EXPECT_STREQ(st.device.beacon_text.data(), "caf\x82 # not a comment");
}

// Which lines a file may hold: exactly those the console takes as they stand, in the
// spellings it takes them in. Each row is a file that ends in the line checked.
TEST(ConfigFile, ALineIsTakenExactlyWhenTheConsoleTakesItAsTyped) {
    const std::string zuv = "MODE ZUV\n", jex = "MODE JEX\n";
    const std::string clamp = "the console would clamp, cut or refuse this and take ";
    struct Row {
        std::string before;
        std::string line;
        std::string verdict;  // "" taken, else the start of the reason
    };
    const Row rows[] = {
        // numbers: a sign and leading zeros are the number typed; a clamp, anything after the
        // digits or no number at all are not
        {zuv, "B 30", ""},
        {zuv, "b,30", ""},
        {zuv, "B\t030", ""},
        {zuv, "B +5", ""},
        {zuv, "B -0", ""},
        {zuv, "B 254", ""},
        {zuv, "B 255", clamp + "\"B 254\""},
        {zuv, "B 99999", clamp + "\"B 254\""},
        {zuv, "B -1", clamp + "\"B 0\""},
        {zuv, "B x", clamp + "\"B 0\""},
        {zuv, "B 5x", clamp + "\"B 5\""},
        {zuv, "B 5 6", clamp + "\"B 5\""},
        {zuv, "PER 0", clamp + "\"PER 1\""},
        {zuv, "POS 0", ""},
        {jex, "POS 0", clamp + "\"POS 1\""},
        {jex, "AUTO 5", ""},
        {jex, "QUIET 255", clamp + "\"QUIET 254\""},
        {zuv, "CW 3", ""},
        {jex, "CW 3", "CW does nothing on the JEX encoder"},
        {zuv, "AUTO 3", "AUTO does nothing on the ZUV module"},
        {zuv, "QUIET 3", "QUIET does nothing on the ZUV module"},
        // delays are typed in units of 10 ms, at most 169
        {zuv, "TXD 169", ""},
        {zuv, "TXD 0", ""},
        {zuv, "TXD 170", clamp + "\"TXD 169\""},
        {zuv, "TXD -3", clamp + "\"TXD 0\""},
        {zuv, "TXD x", clamp + "\"TXD 21\""},
        {jex, "TXDP 010", ""},
        {zuv, "TXDP 10", "TXDP does nothing on the ZUV module"},
        {zuv, "PTT 1", ""},
        {zuv, "PTT 00", ""},
        {zuv, "PTT 2", clamp + "\"PTT 0\""},
        {zuv, "PTT -1", clamp + "\"PTT 0\""},
        // telemetry: the JEX encoder takes 2 or 5 channels, the ZUV module none
        {zuv, "TELE 20", ""},
        {zuv, "TELE 20 2", clamp + "\"TELE 20\""},
        {jex, "TELE 20", ""},
        {jex, "TELE 20 2", ""},
        {jex, "TELE 20,5", ""},
        {jex, "TELE 20 3", clamp + "\"TELE 20 2\""},
        {jex, "TELE 20 4", clamp + "\"TELE 20 5\""},
        {jex, "TELE 20 x", clamp + "\"TELE 20 5\""},
        {jex, "TELE x 2", clamp + "\"TELE 2 2\""},
        {jex, "TELE 20 2 2", clamp + "\"TELE 20 2\""},
        // call signs: lower case, an SSID of 0 or with leading zeros are as typed
        {zuv, "MYC n0abc", ""},
        {zuv, "MYC N0ABC-7", ""},
        {zuv, "MYC n0abc-07", ""},
        {zuv, "MYC n0abc-0", ""},
        {zuv, "MYC n0abc-+5", ""},
        {zuv, "MYC abcdef-15", ""},
        {zuv, "MYC -5", ""},
        {zuv, "MYC -", ""},
        {zuv, "MYC n0abc-16", clamp + "\"MYC N0ABC-15\""},
        {zuv, "MYC n0abc--3", clamp + "\"MYC N0ABC\""},
        {zuv, "MYC n0abc-", clamp + "\"MYC N0ABC\""},
        {zuv, "MYC n0abc-5x", clamp + "\"MYC N0ABC-5\""},
        {zuv, "MYC abcdefg", clamp + "\"MYC ABCDEF\""},
        {zuv, "MYC abcdefg-3", clamp + "\"MYC ABCDEF\""},
        {zuv, "MYC a\xC2\xA0", clamp + "\"MYC A?\""},
        {zuv, "MYC a b", clamp + "\"MYC A\""},
        // a path: every value a hop, at most as many as the type takes
        {zuv, "VIA", ""},
        {zuv, "VIA wide1-1,wide2-2", ""},
        {zuv, "VIA a b c d e f g h", ""},
        {zuv, "VIA a b c d e f g h i", clamp + "\"VIA A,B,C,D,E,F,G,H\""},
        {jex, "VIA a b c d e f g h", clamp + "\"VIA A,B,C,D,E,F,G\""},
        {zuv, "VIA wide2-16", clamp + "\"VIA WIDE2-15\""},
        {zuv, "VIA -1 a", clamp + "\"VIA A\""},
        {zuv, "VIA -1", clamp + "\"VIA\""},
        {zuv, "VIA wide-", clamp + "\"VIA WIDE\""},
        // a symbol is two characters, the second a table the device takes
        {zuv, "MYS //", ""},
        {zuv, "MYS k\\", ""},
        {zuv, "MYS #a", ""},
        {zuv, "MYS 07", ""},
        {zuv, "MYS #-", clamp + "\"MYS #/\""},
        {zuv, "MYS x", clamp + "\"MYS x/\""},
        {zuv, "MYS xyz", clamp + "\"MYS xY\""},
        {zuv, "MYS \xC2\xA0/", clamp + "\"MYS ?/\""},
        // a filter is five characters
        {zuv, "STR gprmc", ""},
        {zuv, "STR ?prmc", ""},
        {zuv, "STR gp???", ""},
        {zuv, "STR gp", clamp + "\"STR GP???\""},
        {zuv, "STR gprmcx", clamp + "\"STR GPRMC\""},
        {jex, "STR gprmc", "STR does nothing on the JEX encoder"},
        {"", "MODE jex", ""},
        {"", "MODE zuv", ""},
        {"", "MODE abc", clamp + "\"MODE ZUV\""},
        {"", "MODE zuv jex", clamp + "\"MODE ZUV\""},
        // texts: what follows the first blank, as typed; CWI in capitals
        {zuv + "B 5\n", "BT hello, world", ""},
        {zuv + "B 5\n", "BT \t a\tb  ", ""},
        {zuv + "B 5\n", "BT,x hello", ""},
        {zuv + "B 5\n", "BT " + std::string(80, 'x'), ""},
        {zuv + "B 5\n", "BT " + std::string(81, 'x'),
         clamp + "\"BT " + std::string(80, 'x') + "\""},
        {zuv + "B 5\n", "BT a\xC2\xA0", clamp + "\"BT a?\""},
        {zuv, "BT hello", "the beacon interval (B) must be non-zero"},
        {zuv + "B 5\n", "BT,hello", "the command needs a text"},
        {zuv + "CW 3\n", "CWI de n0abc", ""},
        {zuv + "CW 3\n", "CWI abcdefghijkl", ""},
        {zuv + "CW 3\n", "CWI abcdefghijklm", clamp + "\"CWI ABCDEFGHIJKL\""},
        {zuv + "CW 3\n", "CWI a!b",
         "the CW ID cannot send some of these characters; the "
         "console would take \"A B\""},
        {zuv + "CW 3\n", "CWI a\xC2\xA0", clamp + "\"CWI A?\""},
        {zuv, "CWI abc", "the CW ID interval (CW) must be non-zero"},
        {zuv + "CW 3\n", "CWI,abc", "the command needs a text"},
        {jex, "CWI abc", "CWI does nothing on the JEX encoder"},
        // a value the edit read only in part is not as typed, even where the part it read
        // spells the same value; an empty call sign with SSID 0 is
        {zuv, "B 5-0", clamp + "\"B 5\""},
        {jex, "TELE 20 2-0", clamp + "\"TELE 20 2\""},
        {zuv, "MYC 1234567", clamp + "\"MYC 123456\""},
        {zuv, "VIA 0000000", clamp + "\"VIA 000000\""},
        {zuv, "MYS -00", clamp + "\"MYS -0\""},
        {zuv, "STR gprmc-0", clamp + "\"STR GPRMC\""},
        {"", "MODE zuv-0", clamp + "\"MODE ZUV\""},
        {zuv + "VIA 0\n", "VIA -0", clamp + "\"VIA 0\""},
        {zuv + "B 5\n", "BT\thi ", clamp + "\"BT\""},
        {zuv, "MYC -0", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before + r.line);
        Script s = check_script("f.cfg", r.before + r.line + "\n");
        if (r.verdict.empty()) {
            EXPECT_TRUE(s.ok()) << s.errors.at(0);
            continue;
        }
        ASSERT_EQ(s.errors.size(), 1u);
        std::string reason = s.errors[0].substr(s.errors[0].find("\": ") + 3);
        EXPECT_EQ(reason.rfind(r.verdict, 0), 0u) << reason;
    }
}

// --set lines are checked after the file, on what the file made, and win over it.
TEST(ConfigFile, SetLinesFollowTheFile) {
    Script s = check_script("f.cfg", "MODE ZUV\nMYC N0ABC\nB 30\n", {"MYC n0abc-3", "BT hi"});
    ASSERT_TRUE(s.ok()) << s.errors[0];
    // replacing a line of the file is what --set is for
    EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
    ConfigState st;
    load_default(st.device);
    apply_script(st, s);
    EXPECT_EQ(call_sign_of(st.device), "N0ABC-3");
    EXPECT_STREQ(st.device.beacon_text.data(), "hi");

    Script bad = check_script("f.cfg", "MODE ZUV\nB 0\n", {"MYC N0ABC", "BT hi", "Q"});
    ASSERT_EQ(bad.errors.size(), 2u);
    EXPECT_EQ(bad.errors[0].rfind("--set:2: \"BT hi\": the beacon interval (B) must be", 0), 0u)
        << bad.errors[0];
    EXPECT_EQ(bad.errors[1].rfind("--set:3: \"Q\": Q is a module or console command", 0), 0u);
    // a setting given twice in one place is a slip, in the file or among the --set lines
    Script twice = check_script("f.cfg", "MODE ZUV\nB 3\nB 4\n", {"MYC A", "MYC B", "B 5"});
    ASSERT_TRUE(twice.ok()) << twice.errors[0];
    EXPECT_EQ(twice.warnings, (std::vector<std::string>{
                                  "f.cfg:3: B given again (first on line 2): this one wins",
                                  "--set:2: MYC given again (first on line 1): this one wins"}));
    // the type is the file's: a --set cannot reset what it gave
    Script mode = check_script("f.cfg", "MODE ZUV\nPER 5\n", {"MODE JEX"});
    ASSERT_EQ(mode.errors.size(), 1u);
    EXPECT_EQ(mode.errors[0],
              "--set:1: \"MODE JEX\": MODE given again (first on f.cfg:1): a file has one MODE");
    // a file that is bad in itself is told alone
    Script no_mode = check_script("f.cfg", "MYC X\n", {"B 300"});
    ASSERT_EQ(no_mode.errors.size(), 1u);
    EXPECT_EQ(no_mode.errors[0].rfind("f.cfg:1: ", 0), 0u);
}

TEST(ConfigFile, AFolderOrAMissingFileIsAnError) {
    EXPECT_EQ(read_script("/").errors.at(0), "/: is a folder, not a configuration file");
    EXPECT_EQ(read_script("/nonexistent/x.cfg").errors.at(0),
              "/nonexistent/x.cfg: cannot read: No such file or directory");
}

// The state a fresh console reads from a device holding eeprom.
ConfigState read_back(const sim::Eeprom& eeprom) {
    SessionFixture f(std::make_unique<sim::Device>(eeprom, sim::Fault::kNone), nullptr);
    f.s.start("1");
    return f.s.st;
}

bool warned(const Saved& s, const std::string& setting) {
    for (const std::string& w : s.warnings)
        if (w.rfind(setting, 0) == 0) return true;
    return false;
}

TEST(ConfigFile, TheHeaderNamesThePortAndItsPathOnce) {
    ConfigState st;
    load_default(st.device);
    std::string on_path = config_text(st, FileHeader{"t", "COM1", "/dev/ttyUSB0", {}}).text;
    EXPECT_NE(on_path.find(" from COM1 (/dev/ttyUSB0)\n"), std::string::npos) << on_path;
    std::string by_name = config_text(st, FileHeader{"t", "COM1", "COM1", {}}).text;
    EXPECT_NE(by_name.find(" from COM1\n"), std::string::npos) << by_name;
}

TEST(ConfigFile, AnyConfigurationTheCommandsMakeComesBackThroughAFile) {
    std::mt19937 rng(15);
    std::uniform_int_distribution<int> length(1, 40);
    int rounds = 0, inexact = 0;
    for (sim::Type type : {sim::Type::kZuv, sim::Type::kJex}) {
        for (int round = 0; round < 300; ++round, ++rounds) {
            SessionFixture a(make_device(type), nullptr);
            a.s.start("1");
            std::string history;
            for (int i = length(rng); i > 0; --i) {
                std::string line = testing_support::random_line(rng);
                if (line.rfind("PERM", 0) == 0 || line.rfind("RESET", 0) == 0) continue;
                history += line + "\n";
                for (int k = 0; k < 4; ++k) a.con.key('k');
                a.run(line);
            }
            a.run("PERM");
            SCOPED_TRACE(history);
            sim::Eeprom held = a.com1.device()->eeprom();
            Saved saved = config_text(read_back(held), FileHeader{"t", "COM1", "/dev/x", {}});
            inexact += !saved.warnings.empty();
            Script script = check_script("saved.cfg", saved.text);
            ASSERT_TRUE(script.ok()) << saved.text << script.errors[0];

            SessionFixture b(make_device(type), nullptr);
            b.s.start("1");
            apply_script(b.s.st, script);
            b.run("PERM");
            sim::Eeprom got = b.com1.device()->eeprom();
            ASSERT_EQ(settable(got).image, settable(held).image) << saved.text;
            // A text with leading blanks comes only from CWI's replacements, which a file may
            // not ask for: the writer must have said it saved the nearest.
            if (settable(got).beacon != settable(held).beacon) {
                ASSERT_TRUE(warned(saved, "BT:")) << saved.text;
            }
            if (settable(got).morse != settable(held).morse) {
                ASSERT_TRUE(warned(saved, "CWI:")) << saved.text;
            }
        }
    }
    std::printf("round trip: %d configurations, %d with a value saved as the nearest\n", rounds,
                inexact);
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

// --load: the items the file changes are unsaved, the ones it gives as the device has them
// are not, and a file the device already holds leaves nothing to write.
TEST(ConfigFile, LoadMarksOnlyWhatTheFileChanges) {
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    f.s.start("1");
    load_into(f.s.st, check_script("f.cfg", "MODE ZUV\nMYC NOCALL\nPER 1\nB 5\nBT hi\n"));
    EXPECT_EQ(f.s.st.unsaved_items[kCmdMYC], 0);
    EXPECT_EQ(f.s.st.unsaved_items[kCmdPER], 0);
    EXPECT_EQ(f.s.st.unsaved_items[kCmdB], 1);
    EXPECT_EQ(f.s.st.unsaved_items[kCmdBT], 1);
    EXPECT_TRUE(f.s.st.unsaved());

    SessionFixture g(make_device(sim::Type::kZuv), nullptr);
    g.s.start("1");
    load_into(g.s.st, check_script("f.cfg", config_text(g.s.st, {}).text));
    EXPECT_FALSE(g.s.st.unsaved());
    for (int16 mark : g.s.st.unsaved_items) EXPECT_EQ(mark, 0);
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

using testing_support::SessionFixture;

// A device of the type holding the default EEPROM with changes, as a console reads it.
struct DeviceBytes {
    sim::Type type = sim::Type::kZuv;
    std::vector<std::pair<int, byte>> image;  // position, byte
    std::string beacon, morse;
};

DeviceBytes device(sim::Type type, std::vector<std::pair<int, byte>> image, std::string beacon = "",
                   std::string morse = "") {
    return {type, std::move(image), std::move(beacon), std::move(morse)};
}

sim::Eeprom eeprom_of(const DeviceBytes& d) {
    sim::Eeprom e = sim::default_eeprom(d.type);
    for (auto [pos, b] : d.image) {
        if (static_cast<std::size_t>(pos) >= e.image.size() - 1) e.image.resize(pos + 2, 0);
        e.image[static_cast<std::size_t>(pos)] = b;
    }
    e.image.back() = kMarker;
    e.beacon = d.beacon;
    e.morse = d.morse;
    return e;
}

ConfigState read_state(const sim::Eeprom& e) {
    SessionFixture f(std::make_unique<sim::Device>(e, sim::Fault::kNone), nullptr);
    f.s.start("1");
    EXPECT_EQ(f.s.link.read_failed, 0);
    return f.s.st;
}

std::string line_of(const std::string& text, const std::string& keyword) {
    std::size_t at = text.find("\n" + keyword + " ");
    if (at == std::string::npos) at = text.find("\n" + keyword + "\n");
    if (at == std::string::npos) return "(none)";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

std::vector<std::pair<int, byte>> call_at(int pos, std::string_view call, byte ssid) {
    std::vector<std::pair<int, byte>> out;
    for (std::size_t i = 0; i < 6; ++i)
        out.emplace_back(pos + static_cast<int>(i), i < call.size() ? call[i] : ' ');
    out.emplace_back(pos + img::kSsid, ssid);
    return out;
}

// A value no command gives is saved as the nearest line that the checker takes, and the
// warning names what the device holds.
TEST(ConfigFile, AValueNoCommandGivesIsSavedAsTheNearestLineTheCheckerTakes) {
    auto with = [](std::vector<std::pair<int, byte>> a, std::vector<std::pair<int, byte>> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::pair<int, byte>> one_hop = {{img::kPathCont, 1},
                                                 {img::entry(1) + img::kCont, 0}};
    struct Case {
        const char* what;
        DeviceBytes device;
        const char* keyword;
        std::string line;  // as saved
        std::string held;  // as the warning names it
    };
    const Case cases[] = {
        {"an SSID above 15", device(sim::Type::kZuv, call_at(img::kEntry0, "/", 254)), "MYC",
         "MYC /-15", "/-254"},
        {"a hop's SSID",
         device(sim::Type::kZuv, with(one_hop, call_at(img::entry(1), "WIDE1", 200))), "VIA",
         "VIA WIDE1-15", "WIDE1-200"},
        {"a call holding control bytes",
         device(sim::Type::kZuv, call_at(img::kEntry0, "A\x1b\n", 0)), "MYC", "MYC A??",
         "A\\x1b\\x0a"},
        {"a call holding a separator", device(sim::Type::kJex, call_at(img::kEntry0, "AB,CD", 3)),
         "MYC", "MYC AB", "AB,CD-3"},
        {"a lower-case call", device(sim::Type::kZuv, call_at(img::kEntry0, "k1abc", 0)), "MYC",
         "MYC K1ABC", "k1abc"},
        {"a delay between TXD steps", device(sim::Type::kZuv, {{img::kTxsync, 1}}), "TXD", "TXD 0",
         "6 ms"},
        {"NMEA bytes no STR types", device(sim::Type::kZuv, {{img::kFilter, 0x01}}), "STR",
         "STR ?PRMC", "\\x01PRMC"},
        {"a lower-case filter", device(sim::Type::kZuv, {{img::kFilter, 'g'}}), "STR", "STR GPRMC",
         "gPRMC"},
        {"a base period of 0", device(sim::Type::kZuv, {{img::kPer, 0}}), "PER", "PER 1", "0"},
        {"a JEX position interval of 0", device(sim::Type::kJex, {{img::kPosit, 0}}), "POS",
         "POS 1", "0"},
        {"a table no command takes", device(sim::Type::kZuv, {{img::kSymtable, 'x'}}), "MYS",
         "MYS //", "/x"},
        {"a beacon text of 150 characters",
         device(sim::Type::kZuv, {{img::kBeacon, 5}}, std::string(150, 'b')), "BT",
         "BT " + std::string(80, 'b'), std::string(150, 'b')},
        {"a beacon text with a 0xFF and an escape",
         device(sim::Type::kJex, {{img::kBeacon, 5}},
                "a\xff"
                "b\x1b"),
         "BT", "BT a?b?", "a\\xffb\\x1b"},
        {"a text after blanks", device(sim::Type::kZuv, {{img::kBeacon, 5}}, "  hi"), "BT", "BT hi",
         "  hi"},
        {"a CW ID text no CWI gives",
         device(sim::Type::kZuv, {{img::kMorse, 5}}, "", "de n0abc!12345678"), "CWI",
         "CWI DE N0ABC 123", "de n0abc!12345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saved saved =
            config_text(read_state(eeprom_of(c.device)), FileHeader{"t", "COM1", "/x", {}});
        EXPECT_EQ(line_of(saved.text, c.keyword), c.line) << saved.text;
        Script script = check_script("saved.cfg", saved.text);
        EXPECT_TRUE(script.ok()) << saved.text << script.errors.at(0);
        std::string prefix = std::string(c.keyword) + ": the device holds " + c.held + ", ";
        bool named = false;
        for (const std::string& w : saved.warnings) named |= w.rfind(prefix, 0) == 0;
        EXPECT_TRUE(named) << prefix << "\n" << saved.text;
    }
}

// Whatever a port is named and whatever a device holds, the header is comments alone, one
// line each, and the file is read back: the program's own backups stay usable.
TEST(ConfigFile, CommentsAreNeverCheckedAndHeadersHoldBytesEscaped) {
    Script comments = check_script(
        "f.cfg",
        "# read 2026-12-26 from COM1 (/dev/\xD1\x82\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB5\xD1\x80)\n"
        "# \xD0\x9A\xD0\xBB\xD1\x83\xD0\xB1 \xE2\x82\xAC\n"
        "  # \x1b[31m \xff\xfe not UTF-8\n#" +
            std::string(300, 'x') + "\nMODE ZUV\n");
    ASSERT_TRUE(comments.ok()) << comments.errors.at(0);
    EXPECT_EQ(comments.lines.size(), 1u);

    DeviceBytes d = device(sim::Type::kZuv, call_at(img::kEntry0, "A\nMYC\x1b", 9));
    ConfigState st = read_state(eeprom_of(d));
    std::string path = "/dev/\xD1\x82\xD1\x80\n\rMODE JEX\x1b]0;x\x07\xff";
    Saved saved = config_text(st, FileHeader{"1.0\n", "COM1", path, {}});
    EXPECT_NE(saved.text.find("# call sign A\\x0aMYC\\x1b-9\n"), std::string::npos) << saved.text;
    EXPECT_NE(saved.text.find(" from COM1 (/dev/\xD1\x82\xD1\x80\\x0a\\x0dMODE "
                              "JEX\\x1b]0;x\\x07\\xff)\n"),
              std::string::npos)
        << saved.text;
    for (char c : saved.text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    Script back = check_script("saved.cfg", saved.text);
    ASSERT_TRUE(back.ok()) << saved.text << back.errors.at(0);
    EXPECT_EQ(back.lines.at(0).text, "MODE ZUV");
}

// A file over 1 MiB is refused with its size, and a device that never ends is read no
// further than that.
TEST(ConfigFile, InputOver1MiBIsRefused) {
    constexpr std::size_t kMiB = 1 << 20;
    std::string dir = testing::TempDir();
    std::string fits = "MODE ZUV\n";
    fits += "#" + std::string(kMiB - fits.size() - 2, 'x') + "\n";
    ASSERT_EQ(fits.size(), kMiB);
    std::string path = dir + "/fits.cfg";
    std::ofstream(path, std::ios::binary) << fits;
    Script ok = read_script(path);
    EXPECT_TRUE(ok.ok()) << ok.errors.at(0);
    std::ofstream(path, std::ios::binary) << fits << "\n";
    EXPECT_EQ(
        read_script(path).errors,
        std::vector<std::string>{
            path + ": 1048577 bytes; a configuration file holds at most 1 MiB (1048576 bytes)"});
    EXPECT_EQ(read_script("/dev/zero").errors,
              std::vector<std::string>{"/dev/zero: more than 1 MiB; a configuration file holds "
                                       "at most 1 MiB (1048576 bytes)"});
}

// The checker's own run of a file is what its lines give a unit holding the default, so that
// the advice needs no second run.
TEST(ConfigFile, TheCheckersRunIsWhatTheLinesGiveTheDefault) {
    const std::pair<std::string, std::vector<std::string>> files[] = {
        {"MODE ZUV\nB 5\nBT hi\nMYC n0abc-3\nVIA wide1-1\n", {"B 7", "STR gpgga"}},
        {"MODE JEX\nTELE 20 2\nTXDP 10\nPOS 3\n", {"MYC k1abc"}},
        {"MODE ZUV\nCW 3\nCWI de n0abc\nMYS #a\nMYC nocall\n", {}},
    };
    for (const auto& [text, sets] : files) {
        SCOPED_TRACE(text);
        Script s = check_script("f.cfg", text, sets);
        ASSERT_TRUE(s.ok()) << s.errors.at(0);
        ConfigState fresh;
        load_default(fresh.device);
        fresh.type = fresh.device.device_type();
        apply_script(fresh, s);
        EXPECT_EQ(s.on_default.device.image, fresh.device.image);
        EXPECT_EQ(s.on_default.device.beacon_text, fresh.device.beacon_text);
        EXPECT_EQ(s.on_default.device.cw_id_text, fresh.device.cw_id_text);
        EXPECT_EQ(s.on_default.type, fresh.type);
        EXPECT_EQ(file_advice(s), air_advice(fresh)) << "every line gives a call sign here";
    }
}

TEST(ConfigFile, AdviceOnAFileIsOnlyOnWhatItGives) {
    auto advice = [](const std::string& text, const std::vector<std::string>& sets = {}) {
        Script s = check_script("f.cfg", text, sets);
        EXPECT_TRUE(s.ok()) << s.errors.at(0);
        std::string all;
        for (const std::string& a : file_advice(s)) all += a + "\n";
        return all;
    };
    const std::string placeholder = "MYC NOCALL: the placeholder call sign";
    // a unit keeps its own call when the file gives none
    EXPECT_EQ(advice("MODE ZUV\nB 200\nBT club beacon\n").find("MYC"), std::string::npos);
    EXPECT_NE(advice("MODE ZUV\nMYC NOCALL\n").find(placeholder), std::string::npos);
    EXPECT_NE(advice("MODE ZUV\n", {"MYC NOCALL"}).find(placeholder), std::string::npos);
    EXPECT_NE(advice("MODE ZUV\nB 5\n").find("B: the beacon text every 5 s"), std::string::npos);
}

// --diff and --apply agree: --diff names each item that a write would change, and a file
// the device holds byte for byte is the same.
TEST(ConfigFile, DiffNamesWhatApplyWouldWrite) {
    DeviceBytes d = device(sim::Type::kZuv, {{img::kTxsync, 1}, {img::kFilter, 0x01}});
    d.image.emplace_back(img::kBeacon, 30);
    d.beacon = "real text";
    SessionFixture f(std::make_unique<sim::Device>(eeprom_of(d), sim::Fault::kNone), nullptr);
    f.s.start("1");
    Script saved =
        check_script("d.cfg", config_text(f.s.st, FileHeader{"t", "COM1", "/x", {}}).text);
    ASSERT_TRUE(saved.ok()) << saved.errors.at(0);
    std::vector<std::string> lines = diff_on(saved, f.s.st);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("d.cfg:", 0), 0u);
    EXPECT_EQ(lines[0].substr(lines[0].find(": ") + 2), "TXD 0");
    EXPECT_EQ(lines[1], "device: TXD 6 ms");
    EXPECT_EQ(lines[2].substr(lines[2].find(": ") + 2), "STR ?PRMC");
    EXPECT_EQ(lines[3], "device: STR \\x01PRMC");

    apply_script(f.s.st, saved);
    f.run("PERM");
    ConfigState now = read_state(f.com1.device()->eeprom());
    EXPECT_EQ(diff_on(saved, now), std::vector<std::string>{});

    // an empty text on the device ends its line with no blank
    Script text = check_script("t.cfg", "MODE ZUV\nB 30\nBT hi\n");
    ConfigState blank = now;
    blank.device.beacon_text.fill('\0');
    EXPECT_EQ(diff_on(text, blank), (std::vector<std::string>{"t.cfg:3: BT hi", "device: BT"}));
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

using testing_support::SessionFixture;

std::set<std::string> warned_items(const Saved& saved) {
    std::set<std::string> out;
    for (const std::string& w : saved.warnings) out.insert(w.substr(0, w.find(':')));
    return out;
}

// The items among the settings of the type: what no line of the type sets (CW on the JEX
// encoder, AUTO on the ZUV module) no file can carry.
std::set<std::string> named(const std::vector<Command>& items, DeviceType type) {
    std::set<std::string> out;
    auto of_type = settings_of(type);
    for (Command command : items)
        if (std::find(of_type.begin(), of_type.end(), command) != of_type.end())
            out.insert(keyword_of(command));
    return out;
}

// Any device, through --save, the checker and --apply to a fresh unit: every saved line is
// taken, --diff names exactly what was saved as the nearest, and the fresh unit ends up
// holding the file, which is the device except for what was warned.
TEST(ConfigFile, AnyDeviceComesBackThroughAFileAsFarAsALineGivesIt) {
    std::mt19937 rng(20);
    int inexact = 0;
    for (int round = 0; round < 2000; ++round) {
        sim::Eeprom eeprom = testing_support::random_eeprom(rng);
        SCOPED_TRACE(sim::to_text(eeprom));
        ConfigState held = read_state(eeprom);
        Saved saved = config_text(held, FileHeader{"t", "COM1", "/dev/x", {}});
        Script script = check_script("saved.cfg", saved.text);
        ASSERT_TRUE(script.ok()) << saved.text << script.errors.at(0);
        ConfigState as_saved = held;
        apply_script(as_saved, script);
        std::set<std::string> warned = warned_items(saved);
        std::vector<Command> differ = differing_settings(as_saved, held);
        inexact += !differ.empty();
        EXPECT_EQ(diff_on(script, held).size(), 2 * differ.size());
        // a blank text is warned and left as the unit has it, so it differs from nothing
        for (const std::string& d : named(differ, held.type))
            EXPECT_TRUE(warned.count(d)) << d << "\n" << saved.text;

        SessionFixture fresh(
            std::make_unique<sim::Device>(testing_support::fresh_beside(eeprom, held.jex()),
                                          sim::Fault::kNone),
            nullptr);
        fresh.s.start("1");
        ASSERT_EQ(fresh.s.st.type, held.type);
        apply_script(fresh.s.st, script);
        fresh.run("PERM");
        ConfigState got = read_state(fresh.com1.device()->eeprom());
        EXPECT_EQ(diff_on(script, got), std::vector<std::string>{}) << saved.text;
        for (const std::string& d : named(differing_settings(held, got), held.type))
            EXPECT_TRUE(warned.count(d)) << d << "\n" << saved.text;
    }
    std::printf("any device: 2000 rounds, %d with a value saved as the nearest\n", inexact);
}

}  // namespace
}  // namespace zuv
