// Any bytes as the device's configuration reply and text replies: through the read, the
// screen, a write into a recording port and the help pages, with the image invariants after
// each step.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "link/device.h"
#include "link/framing.h"
#include "link/transfer.h"
#include "screen/config_screen.h"
#include "screen/help.h"
#include "tests/support/invariants.h"
#include "tests/support/script_console.h"

namespace {

using zuv::byte;

// Answers each request with its scripted reply at once; records every frame it is sent.
class ReplyPort : public zuv::Driver {
  public:
    std::vector<byte> config, beacon, morse;
    std::vector<std::vector<byte>> frames;

    void open(const platform::LineSettings&) override {}
    void close() override {}
    void write(byte b) override { current_.push_back(b); }
    zuv::int16 available() override {
        return static_cast<zuv::int16>(std::min<std::size_t>(in_.size(), 2047));
    }
    byte read() override {
        if (in_.empty()) return 0;
        byte b = in_.front();
        in_.pop_front();
        return b;
    }
    void discard_input() override { in_.clear(); }
    // Each frame ends with a drain, so the frame's bounds need no parsing.
    void drain() override {
        frames.push_back(current_);
        if (current_.size() > 2 && current_[0] == 0xFF) answer(current_[1]);
        current_.clear();
    }

  private:
    void answer(byte type) {
        const std::vector<byte>* r = type == 0x04   ? &config
                                     : type == 0x05 ? &beacon
                                     : type == 0x06 ? &morse
                                                    : nullptr;
        if (r) in_.insert(in_.end(), r->begin(), r->end());
    }
    std::vector<byte> current_;
    std::deque<byte> in_;
};

void check(const zuv::ConfigState& st, const char* where) {
    std::string why = testing_support::image_problems(st);
    if (!why.empty()) {
        std::fprintf(stderr, "invariant broken after %s: %s\n", where, why.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    ReplyPort port;
    port.config = {'A', 'P'};
    auto body = fdp.ConsumeBytes<byte>(fdp.ConsumeIntegralInRange<std::size_t>(0, 400));
    if (fdp.ConsumeBool()) port.config.clear();
    port.config.insert(port.config.end(), body.begin(), body.end());
    port.beacon = fdp.ConsumeBytes<byte>(fdp.ConsumeIntegralInRange<std::size_t>(0, 400));
    port.morse = fdp.ConsumeRemainingBytes<byte>();

    testing_support::ScriptConsole con;
    for (int i = 0; i < 40; ++i) con.key('k');
    zuv::ConfigState st;
    zuv::load_default(st.device);
    zuv::Link link(port, port);
    link.bind(1);
    link.port_open = true;
    zuv::Transfer t{link, st, con};
    zuv::read_hardware(t, &st.device);
    check(st, "the read");
    zuv::display_config(con, zuv::ScreenInputs{st, 1, link.read_failed, 1}, &st.device);
    port.frames.clear();
    zuv::send_configuration(link, con, st.device);
    check(st, "the write");
    // the image went out whole: start byte through the byte before its end marker
    std::size_t image_len = static_cast<std::size_t>(zuv::img::end_marker(st.device.hop_count()));
    if (port.frames.size() < 2 || port.frames[1].size() != image_len + 3) {
        std::fprintf(stderr, "the image message was cut short\n");
        std::abort();
    }
    for (zuv::int16 n = 0; n <= 28; ++n) zuv::help_text(con, n, st.type);
    link.port_open = false;  // nothing to close
    return 0;
}
