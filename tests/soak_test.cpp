// Random command lines against the simulated device: the image invariants after every
// line, the screen after DISP against the device's EEPROM, and nothing reaching the EEPROM
// that the operator did not write.
#include <gtest/gtest.h>

#include <random>

#include "link/framing.h"
#include "screen/config_screen.h"
#include "tests/support/invariants.h"
#include "tests/support/random_lines.h"
#include "tests/support/session_fixture.h"

namespace zuv {
namespace {

using testing_support::image_problems;
using testing_support::make_device;
using testing_support::random_line;
using testing_support::ScriptConsole;
using testing_support::SessionFixture;

// The screen a fresh console shows for what the device holds.
std::vector<std::string> screen_of_device(const sim::Device& dev, const Session& s) {
    ScriptConsole con;
    SessionFixture f(std::make_unique<sim::Device>(dev.eeprom(), sim::Fault::kNone), nullptr);
    f.s.start("1");
    display_config(f.con, ScreenInputs{f.s.st, s.comport, f.s.link.read_failed, s.blink},
                   &f.s.st.device);
    std::vector<std::string> rows;
    for (int r = 1; r <= 23; ++r) rows.push_back(f.con.screen().row_text(r));
    return rows;
}

TEST(Soak, RandomLinesAgainstTheDevice) {
    std::mt19937 rng(20261223);
    SessionFixture f(make_device(sim::Type::kZuv), nullptr);
    f.s.start("1");
    sim::Device& dev = *f.com1.device();
    int perms = 0, disps = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string line = random_line(rng);
        SCOPED_TRACE(std::to_string(i) + ": " + line);
        sim::Eeprom before = dev.eeprom();
        for (int k = 0; k < 4; ++k) f.con.key('k');  // for whatever waits for a key
        f.run(line);
        ASSERT_EQ(image_problems(f.s.st), "");
        bool writes = line.rfind("PERM", 0) == 0;
        if (!writes) {
            ASSERT_EQ(dev.eeprom().image, before.image);
            ASSERT_EQ(dev.eeprom().beacon, before.beacon);
            ASSERT_EQ(dev.eeprom().morse, before.morse);
        } else {
            ++perms;
            ASSERT_EQ(f.s.link.read_failed, 0);
            ASSERT_FALSE(f.s.st.unsaved());
        }
        if (writes || line.rfind("DISP", 0) == 0) {
            ++disps;
            display_config(f.con,
                           ScreenInputs{f.s.st, f.s.comport, f.s.link.read_failed, f.s.blink},
                           &f.s.st.device);
            auto want = screen_of_device(dev, f.s);
            for (int r = 1; r <= 23; ++r)
                ASSERT_EQ(f.con.screen().row_text(r), want[static_cast<std::size_t>(r - 1)]) << r;
        }
    }
    std::printf("soak: %d lines, %d writes, %d screens checked against the device\n", 3000, perms,
                disps);
    EXPECT_GT(perms, 50);
    EXPECT_GT(disps, 100);
}

// The same invariants for any bytes as the device's configuration reply.
TEST(Invariants, RandomRepliesNeverBreakTheImage) {
    std::mt19937 rng(7);
    SessionFixture f(nullptr, nullptr);
    f.s.start("1");
    for (int i = 0; i < 20000; ++i) {
        std::vector<byte> reply = {'A', 'P'};
        std::uniform_int_distribution<int> len(0, 250), b(0, 255), pick(0, 9);
        for (int n = len(rng); n > 0; --n) {
            // mostly small values, so that paths and whole replies come up often
            int v = pick(rng) < 7 ? b(rng) % 3 : b(rng);
            reply.push_back(static_cast<byte>(v));
        }
        struct Tape : Driver {
            std::vector<byte> bytes;
            std::size_t at = 0;
            void open(const platform::LineSettings&) override {}
            void close() override {}
            void write(byte) override {}
            int16 available() override { return static_cast<int16>(bytes.size() - at); }
            byte read() override { return at < bytes.size() ? bytes[at++] : 0; }
            void discard_input() override { at = bytes.size(); }
            void drain() override {}
        } tape;
        tape.bytes = reply;
        Reply r;
        r.take(tape);
        if (parse_config_reply(r.view(), f.s.st.device)) f.s.st.type = f.s.st.device.device_type();
        ASSERT_EQ(image_problems(f.s.st), "") << i;
    }
}

}  // namespace
}  // namespace zuv
