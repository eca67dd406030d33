#include "link/framing.h"

#include "config/config.h"

namespace zuv {

constexpr byte kFrameEnd = '*';
constexpr std::size_t kSendBuffer = 300;  // start byte, type and body of any message fit

Message::Message(byte type, std::string_view body) {
    bytes[0] = kMarker;
    bytes[1] = type;
    std::size_t i = 2;
    for (char ch : body) bytes[i++] = static_cast<byte>(ch);
    bytes[i] = kMarker;
}

const Message& reset_message() {
    static const Message m(msg::kReset, "RESET");
    return m;
}
const Message& read_request() {
    static const Message m(msg::kRead, "READ");
    return m;
}
const Message& beacon_request() {
    static const Message m(msg::kBeaconRequest, "DUMMY");
    return m;
}
const Message& morse_request() {
    static const Message m(msg::kMorseRequest, "DUMMY TEXT");
    return m;
}
const Message& init_message() {
    static const Message m(msg::kInit, "INIT");
    return m;
}
const Message& blank_message() {
    static const Message m(msg::kBlank, "BLANK");
    return m;
}
const Message& attention_message() {
    static const Message m(msg::kAttention, "DUMMY");
    return m;
}

byte checksum(std::span<const byte> type_and_body) {
    // The sum runs over signed bytes in 16 bits; only its low 8 bits count.
    int16 crc = 0;
    for (byte b : type_and_body) crc = static_cast<int16>(crc + static_cast<signed char>(b));
    return static_cast<byte>(-crc & 0xFF);
}

std::vector<byte> frame_of(std::span<const byte> message) {
    std::vector<byte> frame;
    if (message.empty()) return frame;
    std::size_t end = 1;
    while (end < message.size() && end < kSendBuffer - 3 && message[end] != kMarker) ++end;
    frame.assign(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(end));
    frame.push_back(checksum(message.subspan(1, end - 1)));
    frame.push_back(kFrameEnd);
    frame.push_back(kFrameEnd);
    return frame;
}

void send(Driver& port, std::span<const byte> message) {
    for (byte b : frame_of(message)) port.AsynchOut(b);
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
        if (static_cast<std::size_t>(i) < keep) buf[static_cast<std::size_t>(i)] = static_cast<char>(b);
    }
    // The reply's last byte is not part of the text.
    std::size_t len = static_cast<std::size_t>(num) - 1;
    buf[len < keep ? len : keep] = '\0';
}

void derive_from_image(config* c, ConfigState& st) {
    auto& m = c->cmsg;
    st.zuv_or_jex = (c->flag1 & kFlagJex) ? 1 : 0;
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
    int16 hops = 0;
    while (hops < img::kMaxHopsZuv && m[static_cast<std::size_t>(img::kPathCont + img::kEntryLen * hops)] != 0)
        ++hops;
    if (st.zuv_or_jex == 1 && hops > img::kMaxHopsJex) hops = img::kMaxHopsJex;
    st.num_hops = hops;
    m[static_cast<std::size_t>(img::kPathCont + img::kEntryLen * hops)] = 0;
    m[static_cast<std::size_t>(img::end_marker(hops))] = kMarker;
}

void receive_and_parse(Driver& port, config* c, ConfigState& st, int16& comm_failure) {
    comm_failure = 1;
    int16 num = port.AsynchInStat();
    if (num == 0) return;
    if (port.AsynchIn() != 'A') return;
    if (port.AsynchIn() != 'P') return;
    num = static_cast<int16>(num - 2);
    comm_failure = 0;
    auto& m = c->cmsg;
    m[0] = kMarker;
    m[1] = msg::kImage;
    m[2] = 'A';
    m[3] = 'P';
    // 195 image bytes after 'A' 'P' and the end marker fill the image; more are discarded.
    constexpr int16 kRoom = static_cast<int16>(kImageSize - 5);
    int16 i = 0;
    for (; i < num; ++i) {
        byte b = port.AsynchIn();
        if (i < kRoom) m[static_cast<std::size_t>(4 + i)] = b;
    }
    m[static_cast<std::size_t>(4 + (num < kRoom ? num : kRoom))] = kMarker;
    simply_parse(c);
    derive_from_image(c, st);
}

}  // namespace zuv
