/*
 * Times written bytes on a virtual line and feeds them to the device, whose replies queue by
 * arrival time until the console's clock reaches them.
 */
#include "tests/support/sim_driver.h"

#include <algorithm>

namespace testing_support {

constexpr long long kByteUs = 2083;

std::unique_ptr<sim::Device> make_device(sim::Type type, sim::Fault fault) {
    return std::make_unique<sim::Device>(sim::default_eeprom(type), fault);
}

void SimDriver::write(zuv::byte b) {
    if (!open_) return;
    // A byte written while the line is busy starts when the previous one ends: two written at 0
    // end at 2083 and 4166.
    long long start = std::max(line_us_, con_.now_us);
    line_us_ = start + kByteUs;
    if (current_.empty()) frame_start_ = start;
    current_.push_back(b);
    if (!device_) return;
    for (const auto& f : device_->feed(b, line_us_)) {
        frames.push_back({frame_start_, line_us_, f.name, f.bytes});
        current_.clear();
        bool burst = false;
        sim::Bytes reply = device_->answer(f, &burst);
        // A reply also waits for the previous reply's last byte.
        long long t = std::max(line_us_ + late_us, reply_us_);
        for (auto r : reply) {
            if (!burst) t += kByteUs;
            incoming_.push_back({adapter.hand_over(t), r});
        }
        reply_us_ = t;
    }
}

void SimDriver::arrive() {
    while (!incoming_.empty() && incoming_.front().first <= con_.now_us) {
        // Bytes due while the port is closed are lost.
        if (open_) ring_.put(incoming_.front().second);
        incoming_.pop_front();
    }
}

}  // namespace testing_support
