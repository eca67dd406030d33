// Random command lines typed into the real console against zuvsim: after each DISP the screen
// shows what the simulator's EEPROM holds, and at the end the device has received no write
// but those of the PERM lines typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/cp437.h"
#include "screen/config_screen.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"
#include "tests/support/random_lines.h"
#include "tests/support/session_fixture.h"

namespace e2e {
namespace {

// The rows a console shows for what the device's EEPROM file holds, in UTF-8.
std::vector<std::string> rows_for(const std::string& eeprom_text) {
    auto ee = sim::from_text(eeprom_text);
    EXPECT_TRUE(ee.has_value());
    testing_support::SessionFixture f(std::make_unique<sim::Device>(*ee, sim::Fault::kNone),
                                      nullptr);
    f.s.start("1");
    zuv::display_config(f.con, zuv::ScreenInputs{f.s.st, 1, f.s.link.read_failed, 0},
                        &f.s.st.device);
    std::vector<std::string> rows;
    for (int r = 1; r < f.con.screen().row(); ++r) {
        std::string out;
        for (int c = 1; c <= 80; ++c) {
            platform::append_utf8(out, platform::cp437_to_unicode(f.con.screen().cell(c, r).ch));
        }
        rows.push_back(out);
    }
    return rows;
}

TEST(SoakE2e, RandomLinesAgainstZuvsim) {
    int lines = 2000;  // a few thousand, about two minutes
    if (const char* n = std::getenv("ZUV_SOAK_LINES")) lines = std::atoi(n);
    SimProcess sim({"--type", "zuv"});
    Terminal t({zuvcfg_path(), "--com1", sim.link(), "--com2", "/nonexistent", "1"});
    ASSERT_TRUE(t.wait_until([&] { return t.fresh_prompt(); }, 8000));
    std::mt19937 rng(1223);
    int perms = 0, disps = 0;
    for (int i = 0; i < lines; ++i) {
        std::string line = testing_support::random_line(rng);
        bool exchange = line.rfind("PERM", 0) == 0 || line.rfind("DISP", 0) == 0;
        if (exchange && rng() % 4 != 0) continue;  // fewer of the slow ones
        SCOPED_TRACE(std::to_string(i) + ": " + line);
        ASSERT_TRUE(answer_line(t, line)) << line << "\n" << t.screen_text();
        if (HasFatalFailure()) return;
        if (line.rfind("PERM", 0) == 0) ++perms;
        if (exchange) {
            ++disps;
            auto want = rows_for(sim.eeprom_text());
            ASSERT_FALSE(want.empty());
            for (std::size_t r = 0; r < want.size(); ++r)
                ASSERT_EQ(t.row(static_cast<int>(r) + 1), want[r]) << "row " << r + 1;
        }
    }
    std::size_t writes = 0;
    for (const auto& l : sim.received()) writes += l.name == "image message";
    EXPECT_EQ(writes, static_cast<std::size_t>(perms));
    EXPECT_GT(disps, 3);
    std::printf("soak against zuvsim: %d lines, %d writes, %d screens checked\n", lines, perms,
                disps);
}

}  // namespace
}  // namespace e2e
