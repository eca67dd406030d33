#pragma once
// The command numbers. A number selects a command's row in the tables of config/settings.h,
// indexes the change mark of the item it edits and numbers its help page.
#include <cstdint>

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
    kCmdEnd,  // one past the last
};

// The highest command number.
constexpr int kCommandCount = kCmdEnd - 1;

}  // namespace zuv
