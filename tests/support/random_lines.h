/*
 * Builds one command line per call by joining a random word with up to three random arguments,
 * without checking that they suit each other. The caller owns the generator, so a fixed seed
 * repeats the run with the same standard library.
 */
#pragma once
// Random command lines for soak tests: every parameter command with arguments good and bad,
// PERM and DISP among them, and a few lines that are no command.
#include <iterator>
#include <random>
#include <string>

namespace testing_support {

// Each word has a 1 in 26 chance, so 3000 lines hold about 115 PERM; a longer table thins out PERM
// and DISP, whose counts the soak test checks.
const char* const kWords[] = {"B",   "BT",   "TXDP", "CW",   "CWI",   "GPS",   "H",
                              "MYC", "MYS",  "PER",  "POS",  "PTT",   "RESET", "TELE",
                              "TXD", "VIA",  "AUTO", "MODE", "QUIET", "BLINK", "STR",
                              "XYZ", "help", "b",    "PERM", "DISP"};
// 255 and "\xff" both hit the image's marker value, and the last entry adds nine arguments in one
// pick.
const char* const kArgs[] = {"0",
                             "1",
                             "2",
                             "3",
                             "5",
                             "60",
                             "254",
                             "255",
                             "300",
                             "-1",
                             "-99999",
                             "99999",
                             "x",
                             "jex",
                             "zuv",
                             "wide1-1",
                             "n0abc-9",
                             "ab--3",
                             "abcdefgh",
                             "#a",
                             "k\\",
                             "gp",
                             "?prmc",
                             "hello",
                             "a,b",
                             "-",
                             "\xff",
                             "\x82\xe9",
                             "1 2 3 4 5 6 7 8 9"};

inline std::string random_line(std::mt19937& rng) {
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1),
        arg(0, std::size(kArgs) - 1);
    std::uniform_int_distribution<int> count(0, 3);
    std::string line = kWords[word(rng)];
    for (int n = count(rng); n > 0; --n) line += std::string(" ") + kArgs[arg(rng)];
    return line;
}

}  // namespace testing_support
