#include "link/framing.h"

#include <algorithm>

#include "config/config.h"

namespace zuv {

constexpr byte kFrameEnd = '*';
constexpr std::size_t kSendBuffer = 300;  // start byte, type and body of any message fit

const Message& reset_message() {
    static constexpr Message m(msg::kReset, "RESET");
    return m;
}
const Message& read_request() {
    static constexpr Message m(msg::kRead, "READ");
    return m;
}
const Message& beacon_request() {
    static constexpr Message m(msg::kBeaconRequest, "DUMMY");
    return m;
}
const Message& morse_request() {
    static constexpr Message m(msg::kMorseRequest, "DUMMY TEXT");
    return m;
}
const Message& init_message() {
    static constexpr Message m(msg::kInit, "INIT");
    return m;
}
const Message& blank_message() {
    static constexpr Message m(msg::kBlank, "BLANK");
    return m;
}
const Message& attention_message() {
    static constexpr Message m(msg::kAttention, "DUMMY");
    return m;
}

byte checksum(std::span<const byte> type_and_body) {
    // The sum runs over signed bytes in 16 bits; only its low 8 bits count.
    int16 crc = 0;
    for (byte b : type_and_body) crc = static_cast<int16>(crc + static_cast<signed char>(b));
    return static_cast<byte>(-crc & 0xFF);
}

namespace {

// The frame of a message in a fixed working buffer; returns its length.
std::size_t build_frame(std::span<const byte> message, std::array<byte, kSendBuffer>& out) {
    if (message.empty()) return 0;
    std::size_t end = 1;
    while (end < message.size() && end < kSendBuffer - 3 && message[end] != kMarker) ++end;
    std::copy(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(end), out.begin());
    out[end] = checksum(message.subspan(1, end - 1));
    out[end + 1] = kFrameEnd;
    out[end + 2] = kFrameEnd;
    return end + 3;
}

}  // namespace

std::vector<byte> frame_of(std::span<const byte> message) {
    std::array<byte, kSendBuffer> buf{};
    return std::vector<byte>(buf.begin(),
                             buf.begin() + static_cast<std::ptrdiff_t>(build_frame(message, buf)));
}

void send(Driver& port, std::span<const byte> message) {
    std::array<byte, kSendBuffer> buf{};
    std::size_t n = build_frame(message, buf);
    for (std::size_t i = 0; i < n; ++i) port.AsynchOut(buf[i]);
    port.AsynchDrain();
}

void receive(Driver& port, std::span<char> buf) {
    int16 num = port.AsynchInStat();
    if (num <= 0) {
        buf[0] = '\0';
        return;
    }
    std::size_t keep = buf.size() - 1;
    for (int16 i = 0; i < num; ++i) {
        byte b = port.AsynchIn();
        if (static_cast<std::size_t>(i) < keep)
            buf[static_cast<std::size_t>(i)] = static_cast<char>(b);
    }
    // The reply's last byte is not part of the text.
    std::size_t len = static_cast<std::size_t>(num) - 1;
    buf[len < keep ? len : keep] = '\0';
}

namespace {

std::size_t cont_byte(int entry) {
    return static_cast<std::size_t>(img::entry(entry) + img::kCont);
}

// Hops announced by the continuation bytes, counting only bytes that arrived (the image
// through byte `last`); -1 when the chain runs past them.
int16 announced_hops(const config& c, bool jex, int last) {
    int16 hops = 0;
    while (hops < img::kMaxHopsZuv) {
        if (static_cast<int>(cont_byte(hops)) > last) return -1;
        if (c.cmsg[cont_byte(hops)] == 0) break;
        ++hops;
    }
    if (jex && hops > img::kMaxHopsJex) hops = img::kMaxHopsJex;
    if (static_cast<int>(cont_byte(hops)) > last) return -1;
    return hops;
}

}  // namespace

void derive_image_facts(config* c, ConfigState& st) {
    auto& m = c->cmsg;
    st.ad25 = (c->flag1 & kFlagTwoChannels) ? 2 : 5;
    char t = c->symtable;
    if (t == '/') {
        st.symHL = 0;
    } else if (t == '\\') {
        st.symHL = 1;
    } else if ((t >= '0' && t <= '9') || (t >= 'A' && t <= 'Z')) {
        st.symHL = 2;
    } else {
        st.symHL = 0;
        c->symtable = '/';
    }
    st.num_hops = announced_hops(*c, st.zuv_or_jex == 1, static_cast<int>(kImageSize) - 2);
    // The chain as VIA writes it: 1 or 3 in byte 29, 1 between hops, 0 on the last.
    for (int k = 1; k < st.num_hops; ++k) m[cont_byte(k)] = 1;
    m[img::kPathCont] = st.num_hops == 0 ? 0 : st.num_hops <= 3 ? 1 : 3;
    m[cont_byte(st.num_hops)] = 0;
    m[static_cast<std::size_t>(img::end_marker(st.num_hops))] = kMarker;
}

void derive_from_image(config* c, ConfigState& st) {
    st.zuv_or_jex = (c->flag1 & kFlagJex) ? 1 : 0;
    derive_image_facts(c, st);
}

void receive_and_parse(Driver& port, config* c, ConfigState& st, int16& comm_failure) {
    comm_failure = 1;
    int16 num = port.AsynchInStat();
    if (num == 0) return;
    if (port.AsynchIn() != 'A') return;
    if (port.AsynchIn() != 'P') return;
    num = static_cast<int16>(num - 2);
    // The reply goes into a copy: the record changes only for a reply that is whole.
    config got = *c;
    auto& m = got.cmsg;
    m[0] = kMarker;
    m[1] = msg::kImage;
    m[2] = 'A';
    m[3] = 'P';
    // 195 image bytes after 'A' 'P' and the end marker fill the image; more are discarded.
    constexpr int16 kRoom = static_cast<int16>(kImageSize - 5);
    for (int16 i = 0; i < num; ++i) {
        byte b = port.AsynchIn();
        if (i < kRoom) m[static_cast<std::size_t>(4 + i)] = b;
    }
    int16 kept = num < kRoom ? num : kRoom;
    m[static_cast<std::size_t>(4 + kept)] = kMarker;
    simply_parse(&got);
    // Whole: it reaches the continuation byte of its last hop, and no byte before that
    // is 0xFF, which would end the image early when it is written back.
    int16 hops = announced_hops(got, (got.flag1 & kFlagJex) != 0, 3 + kept);
    if (hops < 0) return;
    for (std::size_t i = 4; i < cont_byte(hops); ++i)
        if (m[i] == kMarker) return;
    comm_failure = 0;
    *c = got;
    derive_from_image(c, st);
}

}  // namespace zuv
