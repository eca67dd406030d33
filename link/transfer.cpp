#include "link/transfer.h"

#include <cstring>

#include "link/framing.h"

namespace zuv {

namespace {

// A text reply has no end of its own. A USB serial adapter holds received bytes up to
// 16 ms and hands them over in bursts, so a reply is whole once the line has been quiet
// longer than that.
constexpr int kQuietMs = 30;
// How often a reply still arriving is looked at: about one byte's time on the line.
constexpr int kLookMs = 2;

// After the wait of the read request, a configuration reply that has begun but is not
// whole yet is taken on until it is, for at most one more wait.
void take_config_reply(Transfer t, Reply& r) {
    Driver& port = *t.link.port;
    t.con.delay_ms(wait_ms::kReply);
    r.take(port);
    long bound = t.con.now_ms() + wait_ms::kReply;
    while (r.size > 0 && config_reply_short(r.view()) && t.con.now_ms() < bound) {
        t.con.delay_ms(kLookMs);
        r.take(port);
    }
}

// The last kQuietMs of the wait count towards the quiet that ends a text reply, so a reply
// that ended in time is taken when the wait ends. One whose bytes came in those last
// milliseconds is taken on until the line is quiet, for at most one more wait.
void take_text_reply(Transfer t, Reply& r) {
    Driver& port = *t.link.port;
    t.con.delay_ms(wait_ms::kReply - kQuietMs);
    r.take(port);
    t.con.delay_ms(kQuietMs);
    long now = t.con.now_ms();
    long bound = now + wait_ms::kReply;
    long last = r.take(port) > 0 ? now : now - kQuietMs;
    while (r.size > 0 && now - last < kQuietMs && now < bound) {
        t.con.delay_ms(kLookMs);
        now = t.con.now_ms();
        if (r.take(port) > 0) last = now;
    }
}

}  // namespace

void read_hardware(Transfer t, config* c) {
    Driver& port = *t.link.port;
    port.EmptyBuffer();
    send(port, read_request());
    Reply reply;
    take_config_reply(t, reply);
    parse_config_reply(reply.view(), c, t.st, t.link.comm_failure);
    if (c->beacon != 0 && t.link.comm_failure == 0) {
        send(port, beacon_request());
        reply.clear();
        take_text_reply(t, reply);
        text_of_reply(reply.view(), c->btext);
    }
    if (c->morse != 0 && t.link.comm_failure == 0) {
        send(port, morse_request());
        reply.clear();
        take_text_reply(t, reply);
        text_of_reply(reply.view(), c->mtext);
    }
}

void reread(Transfer t) {
    t.con.delay_ms(wait_ms::kReply);
    read_hardware(t, &t.st.hardware);
    if (t.link.comm_failure == 1) {
        t.con.delay_ms(wait_ms::kReply);
        read_hardware(t, &t.st.hardware);
    }
}

namespace {

// A text message: start byte, type, the whole text, end marker. Sized for any text the
// record can hold, so a text read from the device goes back whole.
using TextMessage = std::array<byte, kTextSize + 2>;

TextMessage text_message(byte type, const std::array<char, kTextSize>& text) {
    TextMessage m{};
    m[0] = kMarker;
    m[1] = type;
    std::size_t i = 0;
    // A 0xFF read from the device would end the message early; it goes back as '?'.
    for (; i + 1 < text.size() && text[i] != '\0'; ++i)
        m[i + 2] = text[i] == static_cast<char>(kMarker) ? static_cast<byte>('?')
                                                         : static_cast<byte>(text[i]);
    m[i + 2] = kMarker;
    return m;
}

}  // namespace

void PERM_command(Transfer t, config* c) {
    Driver& port = *t.link.port;
    send(port, attention_message());
    t.con.delay_ms(wait_ms::kReply);
    send(port, c->cmsg);
    t.st.cflag = 0;
    if (c->beacon != 0) {
        t.con.delay_ms(wait_ms::kBeforeBeacon);
        send(port, text_message(msg::kBeaconText, c->btext));
        t.st.bflag = 0;
        t.con.delay_ms(wait_ms::kAfterBeacon);
    }
    if (c->morse != 0) {
        t.con.delay_ms(wait_ms::kMorse);
        send(port, text_message(msg::kMorseText, c->mtext));
        t.st.mflag = 0;
        t.con.delay_ms(wait_ms::kMorse);
    }
    t.st.clear_changed();
}

int16 COM_change(Transfer t, int16 comport) {
    Link& link = t.link;
    link.stop();
    link.bind(comport);
    link.port->AsynchInit(kSettings);
    link.first = 0;
    t.con.discard_keys();
    link.port->EmptyBuffer();
    send(*link.port, attention_message());
    t.con.cprintf("\n\rReading hardware configuration from COM%d ...  ", comport);
    std::string why = link.port->open_error();
    if (!why.empty()) t.con.put_glyphs(why);
    reread(t);
    if (link.comm_failure == 1) {
        load_default(t.st.hardware);
        // What the console derived from an earlier image no longer holds; the device type
        // stays as it was.
        derive_image_facts(&t.st.hardware, t.st);
        return 1;
    }
    return 0;
}

int16 COM_find(Transfer t) {
    if (COM_change(t, 1) == 0) return 1;
    if (COM_change(t, 2) == 0) return 2;
    t.con.cputs("\n\n\rUnable to detect module on either COM port.\n\r");
    t.con.cputs("Ensure device is connected and powered.\n\rUse \"com\" command ");
    t.con.cputs("to select a COM port.\n\n\r");
    t.con.press_any_key("Press any key to continue ...  ");
    // The search ends on COM1, so that the port shown and the port open agree.
    t.link.stop();
    t.link.bind(1);
    t.link.port->AsynchInit(kSettings);
    t.link.first = 0;
    return 1;
}

}  // namespace zuv
