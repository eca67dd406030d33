#pragma once
// The command numbers: each selects a command, indexes the change mark of the item it edits
// and numbers its help page.
#include <tuple>

#include "config/config.h"

namespace zuv {

// Command numbers.
enum Command : int16 {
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
constexpr int kCommandCount = 27;
// Every command number indexes its change mark.
static_assert(kCommandCount < std::tuple_size_v<decltype(ConfigState::changed)>,
              "a change mark for every command number");

}  // namespace zuv
