// The round trip as the operator makes it: random settings typed into the real console and
// written by PERM on one zuvsim, saved with --save, applied with --apply to a fresh zuvsim,
// and the second device holds what the first does.
#include <gtest/gtest.h>

#include <random>

#include "config/config.h"
#include "sim/device.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"
#include "tests/support/random_lines.h"
#include "tests/support/settable.h"

namespace e2e {
namespace {

// Parameter commands only: the module's own commands write, read or restart the device.
// MODE too, as it puts back the type's defaults: a round that switches does so first.
bool a_setting(const std::string& line) {
    for (const char* action : {"PERM", "DISP", "RESET", "GPS", "MODE"})
        if (line.rfind(action, 0) == 0) return false;
    return true;
}

// What a round trip must give back of a device's EEPROM file.
sim::Eeprom settable(const std::string& eeprom_text) {
    return testing_support::settable(sim::from_text(eeprom_text).value_or(sim::Eeprom{}));
}

// The lines typed on A, first, then random ones, then PERM; empty after a fatal failure.
std::string configure(const SimProcess& a, const std::string& first, std::mt19937& rng) {
    Terminal t({zuvcfg_path(), "--com1", a.link(), "--com2", "/nonexistent", "1"});
    EXPECT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000)) << t.screen_text();
    std::vector<std::string> lines;
    if (!first.empty()) lines.push_back(first);
    std::uniform_int_distribution<int> length(20, 40);
    for (int i = length(rng); i > 0;) {
        std::string line = testing_support::random_line(rng);
        if (a_setting(line)) lines.push_back(line), --i;
    }
    lines.push_back("PERM");
    std::string typed;
    for (const std::string& line : lines) {
        typed += line + "\n";
        EXPECT_TRUE(answer_line(t, line)) << line << "\n" << t.screen_text();
        if (testing::Test::HasFailure()) return "";
        if (testing::Test::HasFatalFailure()) return "";
    }
    if (testing::Test::HasFatalFailure()) return "";
    t.send("Q\r");
    if (t.wait_text("Download prior to quitting?", 1000)) t.send("n\r");
    EXPECT_EQ(t.wait_exit(5000), 1) << t.screen_text();
    return typed;
}

TEST(RoundTripE2e, WhatTheConsoleWroteComesBackThroughAFileOnAFreshDevice) {
    std::mt19937 rng(1915);
    std::string dir = temp_dir();
    int round = 0, written = 0, switched = 0;
    for (const char* type : {"zuv", "jex"}) {
        for (int n = 0; n < 3; ++n, ++round) {
            SimProcess a({"--type", type});
            // the last round of each type switches it
            std::string first = n < 2 ? "" : type == std::string("zuv") ? "MODE jex" : "MODE zuv";
            std::string typed = configure(a, first, rng);
            if (HasFatalFailure()) return;
            std::string file = dir + "/" + std::to_string(round) + ".cfg";
            Captured saved = run_capture({zuvcfg_path(), "--port", a.link(), "--save", file});
            std::string text = read_file(file);
            std::string held = a.eeprom_text();
            SCOPED_TRACE("typed on a " + std::string(type) + ":\n" + typed + "saved:\n" + text +
                         "A holds:\n" + held);
            ASSERT_EQ(saved.status, 0) << saved.err;

            // MODE among the lines may have switched A; the file's MODE names B's type.
            bool jex = text.find("\nMODE JEX\n") != std::string::npos;
            switched += jex != (std::string(type) == "jex");
            SimProcess b({"--type", jex ? "jex" : "zuv"});
            Captured applied = run_capture({zuvcfg_path(), "--port", b.link(), "--apply", file});
            std::string got = b.eeprom_text();
            SCOPED_TRACE("B holds:\n" + got);
            ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
            written += applied.out.find("written and confirmed") != std::string::npos;

            sim::Eeprom want = settable(held), have = settable(got);
            ASSERT_GT(want.image.size(), zuv::img::kMorse);
            EXPECT_EQ(sim::to_text(sim::Eeprom{have.image, {}, {}}),
                      sim::to_text(sim::Eeprom{want.image, {}, {}}));
            // A text with leading blanks comes only from CWI's replacements, which a file may
            // not ask for: --save must have said it saved the nearest.
            if (have.beacon != want.beacon) {
                EXPECT_NE(saved.err.find("warning: BT:"), std::string::npos) << saved.err;
            }
            if (have.morse != want.morse) {
                EXPECT_NE(saved.err.find("warning: CWI:"), std::string::npos) << saved.err;
            }
        }
    }
    std::printf(
        "round trip against zuvsim: %d configurations, %d written to B, %d switched by MODE\n",
        round, written, switched);
}

}  // namespace
}  // namespace e2e
