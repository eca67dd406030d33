#include "console/command_table.h"

namespace zuv {

const char* const p1[29] = {"AUTO", "B",   "BLINK", "BT",   "KESTRAN", "CW",    "CWI",  "DISP",
                            "GPS",  "H",   "HELP",  "INIT", "MODE",    "MYC",   "MYS",  "PER",
                            "PERM", "POS", "PTT",   "Q",    "QUIET",   "RESET", "TELE", "TXD",
                            "TXDP", "VIA", "COM",   "STR",  "*"};

const int16 LUT[28] = {22, 1,  25, 2,  4,  5,  6,  7,  8,  9,  9, 10, 23, 11,
                       12, 13, 14, 15, 16, 17, 24, 18, 19, 20, 3, 21, 26, 27};

int16 function_number(const char* msg) {
    for (int i = 0; p1[i][0] != '*'; ++i) {
        int found = 1;
        for (int j = 0; found == 1 && (p1[i][j] != '\0' || msg[j] != '\0'); ++j)
            if (p1[i][j] != msg[j]) found = 0;
        if (found == 1) return LUT[i];
    }
    return 0;
}

}  // namespace zuv
