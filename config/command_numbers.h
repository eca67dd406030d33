#pragma once
// The command numbers and the table of commands. A number selects a command, indexes the
// change mark of the item it edits and numbers its help page. The table holds what both the
// screen and the console read of a command; the console binds each number to its handler
// (console/commands.cpp) and the screen to its help page (screen/help.cpp).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace zuv {

// Command numbers.
enum Command : std::int16_t {
    kCmdB = 1,
    kCmdBT = 2,
    kCmdTXDP = 3,
    kCmdKESTRAN = 4,
    kCmdCW = 5,
    kCmdCWI = 6,
    kCmdDISP = 7,
    kCmdGPS = 8,
    kCmdH = 9,
    kCmdINIT = 10,
    kCmdMYC = 11,
    kCmdMYS = 12,
    kCmdPER = 13,
    kCmdPERM = 14,
    kCmdPOS = 15,
    kCmdPTT = 16,
    kCmdQ = 17,
    kCmdRESET = 18,
    kCmdTELE = 19,
    kCmdTXD = 20,
    kCmdVIA = 21,
    kCmdAUTO = 22,
    kCmdMODE = 23,
    kCmdQUIET = 24,
    kCmdBLINK = 25,
    kCmdCOM = 26,
    kCmdSTR = 27,
};

// The device types whose list of allowed commands names a command. Whether a command runs
// on a type is its own check: POS runs on both but only the ZUV module's list names it.
enum Listed : unsigned char {
    kListedNowhere = 0,
    kListedZuv = 1,
    kListedJex = 2,
    kListedBoth = kListedZuv | kListedJex,
};

// What a command is: a setting edits the record only, so a configuration file may hold it;
// an action talks to the device or to the program.
enum class Kind : unsigned char { kSetting, kAction };

struct CommandRow {
    const char* keyword;  // as the lists show it
    Command number;
    Listed listed;
    Kind kind;
    const char* alias = nullptr;  // a second keyword for the same command, never listed
};

// One row per command, in the order of the keywords, which is the order of the lists.
inline constexpr CommandRow kCommands[] = {
    // clang-format off
    {"AUTO",    kCmdAUTO,     kListedJex,  Kind::kSetting},
    {"B",       kCmdB,        kListedBoth, Kind::kSetting},
    {"BLINK",   kCmdBLINK,    kListedBoth, Kind::kAction},
    {"BT",      kCmdBT,       kListedBoth, Kind::kSetting},
    {"COM",     kCmdCOM,      kListedBoth, Kind::kAction},
    {"CW",      kCmdCW,       kListedZuv,  Kind::kSetting},
    {"CWI",     kCmdCWI,      kListedZuv,  Kind::kSetting},
    {"DISP",    kCmdDISP,     kListedBoth, Kind::kAction},
    {"GPS",     kCmdGPS,      kListedBoth, Kind::kAction},
    {"H",       kCmdH,        kListedBoth, Kind::kAction, "HELP"},
    {"INIT",    kCmdINIT,     kListedBoth, Kind::kAction},
    {"KESTRAN", kCmdKESTRAN,  kListedNowhere, Kind::kAction},
    {"MODE",    kCmdMODE,     kListedBoth, Kind::kSetting},
    {"MYC",     kCmdMYC,      kListedBoth, Kind::kSetting},
    {"MYS",     kCmdMYS,      kListedBoth, Kind::kSetting},
    {"PER",     kCmdPER,      kListedBoth, Kind::kSetting},
    {"PERM",    kCmdPERM,     kListedBoth, Kind::kAction},
    {"POS",     kCmdPOS,      kListedZuv,  Kind::kSetting},
    {"PTT",     kCmdPTT,      kListedBoth, Kind::kSetting},
    {"Q",       kCmdQ,        kListedBoth, Kind::kAction},
    {"QUIET",   kCmdQUIET,    kListedJex,  Kind::kSetting},
    {"RESET",   kCmdRESET,    kListedBoth, Kind::kAction},
    {"STR",     kCmdSTR,      kListedZuv,  Kind::kSetting},
    {"TELE",    kCmdTELE,     kListedBoth, Kind::kSetting},
    {"TXD",     kCmdTXD,      kListedBoth, Kind::kSetting},
    {"TXDP",    kCmdTXDP,     kListedJex,  Kind::kSetting},
    {"VIA",     kCmdVIA,      kListedBoth, Kind::kSetting},
    // clang-format on
};
constexpr int kCommandCount = static_cast<int>(std::size(kCommands));

// Every number from 1 to kCommandCount has exactly one row.
constexpr bool numbers_are_one_to_count() {
    for (int n = 1; n <= kCommandCount; ++n) {
        int rows = 0;
        for (const CommandRow& r : kCommands) rows += r.number == n;
        if (rows != 1) return false;
    }
    return true;
}
static_assert(numbers_are_one_to_count(), "one row for each command number");

// Keywords in strict order, so none repeats and the lists come out sorted; an alias is no
// other row's keyword or alias.
constexpr bool keywords_in_order() {
    for (std::size_t i = 1; i < std::size(kCommands); ++i)
        if (std::string_view(kCommands[i - 1].keyword) >= kCommands[i].keyword) return false;
    for (const CommandRow& a : kCommands)
        for (const CommandRow& r : kCommands) {
            if (!a.alias) continue;
            if (a.alias == std::string_view(r.keyword)) return false;
            if (&a != &r && r.alias && a.alias == std::string_view(r.alias)) return false;
        }
    return true;
}
static_assert(keywords_in_order(), "keywords sorted and distinct");

// The keyword of a command number, "?" for none.
constexpr const char* keyword_of(Command command) {
    for (const CommandRow& r : kCommands)
        if (r.number == command) return r.keyword;
    return "?";
}

}  // namespace zuv
