#pragma once
// A port driver wired to the simulated device in the same process, on the virtual clock of
// a ScriptConsole: bytes take 2.083 ms each on the line in both directions, replies start
// when a frame has ended, and what the console reads is what has arrived by then.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "link/driver.h"
#include "sim/adapter.h"
#include "sim/device.h"
#include "tests/support/script_console.h"

namespace testing_support {

struct LoggedFrame {
    long long start_us, end_us;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

class SimDriver : public zuv::Driver {
  public:
    // device may be null: a port where nothing answers.
    SimDriver(ScriptConsole& con, std::unique_ptr<sim::Device> device)
        : con_(con), device_(std::move(device)) {}

    void open(const platform::LineSettings&) override {
        ++opens;
        open_ = true;
        ring_.clear();
    }
    void close() override {
        if (open_) ++closes;
        open_ = false;
    }
    void write(zuv::byte b) override;
    zuv::int16 available() override {
        arrive();
        return ring_.count();
    }
    zuv::byte read() override {
        arrive();
        return ring_.take();
    }
    void discard_input() override {
        arrive();
        ring_.clear();
    }
    void drain() override {
        if (line_us_ > con_.now_us) con_.now_us = line_us_;
    }

    sim::Device* device() { return device_.get(); }
    bool is_open() const { return open_; }

    std::vector<LoggedFrame> frames;  // what the device received
    int opens = 0, closes = 0;
    long long late_us = 0;      // replies start this much later than the device could
    sim::LatencyTimer adapter;  // between the device's line and the console

  private:
    void arrive();

    ScriptConsole& con_;
    std::unique_ptr<sim::Device> device_;
    bool open_ = false;
    zuv::Ring ring_;
    long long line_us_ = 0;  // when the console's last byte ends on the line
    long long reply_us_ = 0;
    std::deque<std::pair<long long, zuv::byte>> incoming_;
    std::vector<std::uint8_t> current_;
    long long frame_start_ = 0;
};

std::unique_ptr<sim::Device> make_device(sim::Type type, sim::Fault fault = sim::Fault::kNone);

}  // namespace testing_support
