#pragma once
// "Try it without a device": the simulated device on a port inside the page (SIM). Each byte
// takes its 4800-baud time on the line each way, and the device answers a frame once its
// last byte is in, as zuvsim does on its pseudo-terminal.
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "platform/web/local_port.h"
#include "sim/device.h"

namespace web {

class SimPort : public platform::web::LocalPort {
  public:
    // kept: told the EEPROM's text each time the device writes it.
    SimPort(sim::Eeprom eeprom, std::function<void(const std::string&)> kept)
        : device_(std::move(eeprom), sim::Fault::kNone), kept_(std::move(kept)) {}

    void take(std::uint8_t b, long long end_us) override;
    std::size_t give(std::uint8_t* buf, std::size_t len, long long now_us) override;
    long long next_us() const override { return incoming_.empty() ? -1 : incoming_.front().first; }
    void reset() override { incoming_.clear(); }

  private:
    sim::Device device_;
    std::function<void(const std::string&)> kept_;
    long long reply_us_ = 0;  // when the device's last byte so far ends on the line
    std::deque<std::pair<long long, std::uint8_t>> incoming_;
};

}  // namespace web
