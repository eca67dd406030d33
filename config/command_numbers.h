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

struct CommandRow {
    const char* keyword;  // as the lists show it
    Command number;
    Listed listed;
    const char* alias = nullptr;  // a second keyword for the same command, never listed
};

// One row per command, in the order of the keywords, which is the order of the lists.
inline constexpr CommandRow kCommands[] = {
    // clang-format off
    {"AUTO",    kCmdAUTO,     kListedJex},
    {"B",       kCmdB,        kListedBoth},
    {"BLINK",   kCmdBLINK,    kListedBoth},
    {"BT",      kCmdBT,       kListedBoth},
    {"COM",     kCmdCOM,      kListedBoth},
    {"CW",      kCmdCW,       kListedZuv},
    {"CWI",     kCmdCWI,      kListedZuv},
    {"DISP",    kCmdDISP,     kListedBoth},
    {"GPS",     kCmdGPS,      kListedBoth},
    {"H",       kCmdH,        kListedBoth, "HELP"},
    {"INIT",    kCmdINIT,     kListedBoth},
    {"KESTRAN", kCmdKESTRAN,  kListedNowhere},
    {"MODE",    kCmdMODE,     kListedBoth},
    {"MYC",     kCmdMYC,      kListedBoth},
    {"MYS",     kCmdMYS,      kListedBoth},
    {"PER",     kCmdPER,      kListedBoth},
    {"PERM",    kCmdPERM,     kListedBoth},
    {"POS",     kCmdPOS,      kListedZuv},
    {"PTT",     kCmdPTT,      kListedBoth},
    {"Q",       kCmdQ,        kListedBoth},
    {"QUIET",   kCmdQUIET,    kListedJex},
    {"RESET",   kCmdRESET,    kListedBoth},
    {"STR",     kCmdSTR,      kListedZuv},
    {"TELE",    kCmdTELE,     kListedBoth},
    {"TXD",     kCmdTXD,      kListedBoth},
    {"TXDP",    kCmdTXDP,     kListedJex},
    {"VIA",     kCmdVIA,      kListedBoth},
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

}  // namespace zuv
