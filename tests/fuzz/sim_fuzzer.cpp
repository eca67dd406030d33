// Any bytes on the line into the simulated device's frame parser and its answers. The first
// byte sets the pacing: bit 7 picks the JEX encoder, the low bits are how many bytes come
// between two pauses long enough to break off a frame (0: no pauses). Each good frame must
// carry its checksum and "**"; each answer to a read request is a configuration reply.
#include <cstdio>
#include <cstdlib>

#include "sim/device.h"

namespace {

void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

void check(const sim::Frame& f, const sim::Bytes& answer) {
    if (f.bytes.empty()) fail("an empty frame");
    if (!f.checksum_ok) {
        if (!answer.empty()) fail("an answer to a broken frame");
        return;
    }
    const sim::Bytes& b = f.bytes;
    if (b.size() < 5 || b[b.size() - 1] != '*' || b[b.size() - 2] != '*')
        fail("a good frame without its checksum and \"**\"");
    unsigned sum = 0;
    for (std::size_t i = 1; i + 2 < b.size(); ++i) sum += b[i];
    if (sum & 0xFF) fail("a good frame whose checksum does not add up");
    if (b[0] == 0xFF && b[1] == 0x04 && (answer.size() < 2 || answer[0] != 'A' || answer[1] != 'P'))
        fail("a read request answered with no configuration reply");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    sim::Type type = (data[0] & 0x80) ? sim::Type::kJex : sim::Type::kZuv;
    std::size_t pause_every = data[0] & 0x7F;
    sim::Device dev(sim::default_eeprom(type), sim::Fault::kNone);
    long long t_us = 0;
    for (std::size_t i = 1; i < size; ++i) {
        t_us += 2083;
        if (pause_every && i % pause_every == 0) t_us += 60000;
        for (const auto& f : dev.feed(data[i], t_us)) {
            bool burst = false;
            sim::Bytes answer = dev.answer(f, &burst);
            check(f, answer);
        }
    }
    return 0;
}
