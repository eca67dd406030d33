#include "link/transfer.h"

#include <algorithm>
#include <cstring>

#include "config/settings.h"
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
    t.clock.delay_ms(wait_ms::kReply);
    r.take(port);
    long bound = t.clock.now_ms() + wait_ms::kReply;
    while (r.size > 0 && config_reply_short(r.view()) && t.clock.now_ms() < bound) {
        t.clock.delay_ms(kLookMs);
        r.take(port);
    }
}

// The last kQuietMs of the wait count towards the quiet that ends a text reply, so a reply
// that ended in time is taken when the wait ends. One whose bytes came in those last
// milliseconds is taken on until the line is quiet, for at most one more wait.
void take_text_reply(Transfer t, Reply& r) {
    Driver& port = *t.link.port;
    t.clock.delay_ms(wait_ms::kReply - kQuietMs);
    r.take(port);
    t.clock.delay_ms(kQuietMs);
    long now = t.clock.now_ms();
    long bound = now + wait_ms::kReply;
    long last = r.take(port) > 0 ? now : now - kQuietMs;
    while (r.size > 0 && now - last < kQuietMs && now < bound) {
        t.clock.delay_ms(kLookMs);
        now = t.clock.now_ms();
        if (r.take(port) > 0) last = now;
    }
}

ReadResult result_of(const Reply& r) {
    if (r.size == 0) return ReadResult::kNoReply;
    return config_reply_short(r.view()) ? ReadResult::kShort : ReadResult::kBad;
}

// Bytes still arriving from an earlier request are waited out and dropped: once a look finds
// any, until none has come for kQuietMs, for at most one wait (a line that never goes quiet
// fails the read that follows). A line where nothing waits costs no wait. Returns whether any
// came.
bool settle(Transfer t) {
    Driver& port = *t.link.port;
    Reply dropped;
    bool came = dropped.take(port) > 0;
    long last = t.clock.now_ms();
    long bound = last + wait_ms::kReply;
    while (came && t.clock.now_ms() - last < kQuietMs && t.clock.now_ms() < bound) {
        t.clock.delay_ms(kLookMs);
        dropped.clear();
        if (dropped.take(port) > 0) last = t.clock.now_ms();
    }
    port.discard_input();
    return came;
}

// An earlier request's reply later than this is taken for lost.
constexpr long kOwedForMs = 1000;

// A whole reply that came after a request whose reply never came may be that request's: then
// this request's own reply follows it, as far behind as this request is behind that one.
// Returns whether anything followed.
bool reply_follows(Transfer t, long sent) {
    long lag = sent - t.link.owed_since;
    if (t.link.owed_since == Link::kNoneOwed || lag > kOwedForMs) return false;
    t.clock.delay_ms(static_cast<int>(lag) + kQuietMs);
    Reply r;
    return r.take(*t.link.port) > 0;
}

// The configuration reply into got; the request is owed when its reply did not come whole.
ReadResult read_config(Transfer t, DeviceConfig& got) {
    Driver& port = *t.link.port;
    // Whatever was owed has come: the device answers, late.
    bool late = settle(t) && t.link.owed_since != Link::kNoneOwed;
    if (late) t.link.owed_since = Link::kNoneOwed;
    send(port, kReadRequest);
    long sent = t.clock.now_ms();
    Reply reply;
    take_config_reply(t, reply);
    if (!parse_config_reply(reply.view(), got)) {
        t.link.owed_since = sent;  // its reply may still come
        return reply.size == 0 && late ? ReadResult::kLate : result_of(reply);
    }
    if (reply_follows(t, sent)) {
        t.link.owed_since = sent;  // its reply may still come
        return ReadResult::kLate;
    }
    t.link.owed_since = Link::kNoneOwed;
    return ReadResult::kRead;
}

// One text of a read, into text when its interval is in use. after_text: a text reply came
// just before, which bytes still arriving now would show was not whole.
ReadResult read_text(Transfer t, int16 interval, const Message& request,
                     std::array<char, kTextSize>& text, bool& after_text) {
    if (interval == 0) return ReadResult::kRead;
    if (settle(t) && after_text) return ReadResult::kTextShort;
    send(*t.link.port, request);
    long sent = t.clock.now_ms();
    Reply reply;
    take_text_reply(t, reply);
    after_text = true;
    if (reply.size == 0) {
        t.link.owed_since = sent;  // its reply may still come
        return ReadResult::kTextShort;
    }
    text_of_reply(reply.view(), text);
    return ReadResult::kRead;
}

ReadResult read_texts(Transfer t, DeviceConfig& got) {
    bool after_text = false;
    ReadResult r = read_text(t, got.beacon(), kBeaconRequest, got.beacon_text, after_text);
    if (r == ReadResult::kRead)
        r = read_text(t, got.cw_id(), kMorseRequest, got.cw_id_text, after_text);
    if (r != ReadResult::kRead) return r;
    Reply more;
    return after_text && more.take(*t.link.port) > 0 ? ReadResult::kTextShort : r;
}

}  // namespace

ReadResult read_hardware(Transfer t, DeviceConfig* c) {
    t.link.read_failed = true;
    // Into a copy: the record changes only for a whole read.
    DeviceConfig got = *c;
    ReadResult result = read_config(t, got);
    if (result == ReadResult::kRead) result = read_texts(t, got);
    if (result != ReadResult::kRead) return result;
    *c = got;
    t.st.type = got.device_type();
    t.link.read_failed = false;
    return result;
}

ReadResult reread(Transfer t) {
    t.clock.delay_ms(wait_ms::kReply);
    ReadResult result = read_hardware(t, &t.st.device);
    if (t.link.read_failed) {
        t.clock.delay_ms(wait_ms::kReply);
        result = read_hardware(t, &t.st.device);
    }
    return result;
}

std::string differing_items(const ConfigState& written, const ConfigState& held) {
    std::string out;
    for (Command command : differing_settings(written, held)) {
        if (!out.empty()) out += ", ";
        out += keyword_of(command);
    }
    return out;
}

std::string open_port(Link& link, int16 comport) {
    link.stop();
    link.bind(comport);
    link.port->open(kLineSettings);
    link.port_open = true;
    link.owed_since = Link::kNoneOwed;
    return link.port->open_error();
}

void send_attention(Link& link) {
    link.port->discard_input();
    send(*link.port, kAttentionMessage);
}

ReadResult read_or_default(Transfer t) {
    ReadResult result = reread(t);
    if (t.link.read_failed) {
        load_default(t.st.device);
        // The device type stays as it was.
        settle_path(t.st.device, max_hops(t.st.type));
    }
    return result;
}

}  // namespace zuv
