#pragma once
// A USB serial adapter between the device's line and the console. Its latency timer holds
// received bytes until a set time after the first of them came in, then hands over all it
// holds at once: replies reach the console in bursts, each byte up to that time late.
namespace sim {

class LatencyTimer {
  public:
    explicit LatencyTimer(long long latency_us = 0) : latency_us_(latency_us) {}

    // When a byte that ended on the line at line_us reaches the console. Bytes come in the
    // order of the line.
    long long hand_over(long long line_us) {
        if (latency_us_ <= 0) return line_us;
        if (line_us > flush_us_) flush_us_ = line_us + latency_us_;
        return flush_us_;
    }

  private:
    long long latency_us_;
    long long flush_us_ = -1;
};

}  // namespace sim
