// A port inside the page (the simulated device of "Try it"), through the same SerialPort: the
// bytes reach it at the line's pace, and a wait ends when its answer is due.
#include "platform/web/local_port.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace platform {
namespace {

// Answers each byte with the byte plus one, 30 ms after it has ended on the line.
class Echo : public web::LocalPort {
  public:
    void take(std::uint8_t b, long long end_us) override {
        ends.push_back(end_us);
        due.emplace_back(end_us + 30000, static_cast<std::uint8_t>(b + 1));
    }
    std::size_t give(std::uint8_t* buf, std::size_t len, long long now_us) override {
        std::size_t n = 0;
        while (n < len && !due.empty() && due.front().first <= now_us) {
            buf[n++] = due.front().second;
            due.pop_front();
        }
        return n;
    }
    long long next_us() const override { return due.empty() ? -1 : due.front().first; }
    void reset() override {
        due.clear();
        ++resets;
    }

    std::vector<long long> ends;
    std::deque<std::pair<long long, std::uint8_t>> due;
    int resets = 0;
};

Echo& echo() {
    static Echo* port = [] {
        auto* p = new Echo;
        web::add_local_port("ECHO", p);
        return p;
    }();
    return *port;
}

TEST(LocalPort, OpensByNameAndTakesTheBytesAtTheLinesPace) {
    Echo& e = echo();
    e.ends.clear();
    SerialPort port;
    std::string why;
    ASSERT_TRUE(port.open("ECHO", LineSettings{}, &why)) << why;
    EXPECT_EQ(e.resets, 1);
    long long start = monotonic_us();
    for (std::uint8_t b : {1, 2, 3}) port.write_byte(b);
    ASSERT_EQ(e.ends.size(), 3u);
    // 10 bits at 4800 baud each, one after the other.
    EXPECT_NEAR(static_cast<double>(e.ends[0] - start), 2083, 300);
    EXPECT_EQ(e.ends[2] - e.ends[0], 2 * 2083);
    port.drain();
    EXPECT_GE(monotonic_us(), e.ends[2]);
}

TEST(LocalPort, AWaitEndsWhenTheAnswerIsDueAndNotBefore) {
    SerialPort port;
    std::string why;
    ASSERT_TRUE(port.open("ECHO", LineSettings{}, &why)) << why;
    std::uint8_t buf[4] = {};
    EXPECT_EQ(port.wait_readable(-1, 10), 0);  // nothing on its way
    port.write_byte(41);
    EXPECT_EQ(port.read_some(buf, sizeof buf), 0u);
    long long start = monotonic_us();
    EXPECT_EQ(port.wait_readable(-1, -1), SerialPort::kPortReady);
    long long waited = monotonic_us() - start;
    EXPECT_GE(waited, 30000);
    EXPECT_LT(waited, 45000);
    ASSERT_EQ(port.read_some(buf, sizeof buf), 1u);
    EXPECT_EQ(buf[0], 42);
    // What came and was not read is gone after a flush.
    port.write_byte(7);
    port.wait_readable(-1, 100);
    port.flush_input();
    EXPECT_EQ(port.read_some(buf, sizeof buf), 0u);
    EXPECT_FALSE(port.dead());
}

}  // namespace
}  // namespace platform
