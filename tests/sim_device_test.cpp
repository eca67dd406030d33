// The simulated device on its own: whatever comes on the line, it goes on answering.
#include <gtest/gtest.h>

#include "link/framing.h"
#include "sim/device.h"
#include "tests/support/session_fixture.h"

namespace {

using sim::Bytes;

constexpr long long kByteUs = 2083;

struct Line {
    sim::Device dev{sim::default_eeprom(sim::Type::kZuv), sim::Fault::kNone};
    long long t_us = 0;
    std::vector<sim::Frame> frames;
    std::vector<Bytes> answers;

    // The bytes at the line's pace, after a pause longer than any gap inside a frame.
    void send(const Bytes& bytes) {
        t_us += 60000;
        for (auto b : bytes) {
            t_us += kByteUs;
            for (auto& f : dev.feed(b, t_us)) {
                bool burst = false;
                answers.push_back(dev.answer(f, &burst));
                frames.push_back(std::move(f));
            }
        }
    }
};

Bytes wire(const zuv::Message& m) {
    return zuv::frame_of(m.bytes);
}

TEST(SimDevice, LineNoiseNeverStopsIt) {
    struct Case {
        const char* name;
        Bytes noise;
    } cases[] = {
        {"start, type and \"**\" without a checksum", {0xFF, 0x00, 0x2A, 0x2A}},
        {"start and \"**\"", {0xFF, 0x2A, 0x2A}},
        {"\"$\" and \"**\"", {'$', 0x2A, 0x2A}},
        {"image message with no body", {0xFF, 0x01, 0xFF, 0x2A, 0x2A}},
        {"image message with 'A' alone", {0xFF, 0x01, 'A', 0xBE, 0x2A, 0x2A}},
        {"a frame without its end", {0xFF, 0x04, 'R', 'E'}},
        {"more than any frame", Bytes(500, 0x2A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.send({0xFF});
        line.send(c.noise);
        line.send(wire(zuv::kReadRequest));
        ASSERT_FALSE(line.frames.empty());
        EXPECT_EQ(line.frames.back().name, "read request");
        EXPECT_TRUE(line.frames.back().checksum_ok);
        const Bytes& reply = line.answers.back();
        ASSERT_GE(reply.size(), 2u);
        EXPECT_EQ(reply[0], 'A');
        EXPECT_EQ(reply[1], 'P');
    }
}

// The device's factory image is the console's default image: as it is on the JEX encoder
// (what INIT gives), and on the ZUV module as MODE switches the console's default there.
TEST(SimDevice, FactoryImageIsTheConsolesDefault) {
    for (bool jex : {true, false}) {
        SCOPED_TRACE(jex);
        auto f = testing_support::SessionFixture::offline(true);
        if (!jex) f->run("MODE zuv");
        const auto& m = f->s.st.device.image;
        Bytes console(m.begin(), m.begin() + zuv::img::end_marker(0) + 1);
        EXPECT_EQ(sim::default_eeprom(jex ? sim::Type::kJex : sim::Type::kZuv).image, console);
    }
}

}  // namespace
