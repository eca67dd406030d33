/*
 * Queues the simulated device's replies, each byte stamped with the time it is due, until a read
 * reaches that time.
 */
#include "web/sim_port.h"

#include <algorithm>

namespace web {

// A character of 10 bits at 4800 baud.
constexpr long long kByteUs = 2083;

void SimPort::take(std::uint8_t b, long long end_us) {
    for (const sim::Frame& f : device_.feed(b, end_us)) {
        bool burst = false;
        sim::Bytes reply = device_.answer(f, &burst);
        // A reply waits for the one before it to end, so the queue's times never run backwards.
        long long t = std::max(end_us, reply_us_);
        for (std::uint8_t r : reply) {
            // Burst bytes all fall due at once; others starting from 10000 fall due at 12083,
            // 14166 and so on.
            if (!burst) t += kByteUs;
            incoming_.emplace_back(t, r);
        }
        reply_us_ = t;
    }
    if (device_.eeprom_changed()) kept_(sim::to_text(device_.eeprom()));
}

std::size_t SimPort::give(std::uint8_t* buf, std::size_t len, long long now_us) {
    std::size_t n = 0;
    // Stopping at the first byte not yet due is enough, since the queue is in time order.
    while (n < len && !incoming_.empty() && incoming_.front().first <= now_us) {
        buf[n++] = incoming_.front().second;
        incoming_.pop_front();
    }
    return n;
}

}  // namespace web
