/*
 * Runs whole exchanges with the device as blocking sequences of sends and waits; frames and single
 * reads are left to the layers below. A find tries one port or both in turn and ends at the first
 * whole read. A write sends the image, then the texts in use, and is judged by a re-read into a
 * copy, so the caller's state stays as it was. Progress callbacks run inside the sequence, so a
 * slow one holds up the next message.
 */
#include "link/device.h"

#include "link/framing.h"
#include "platform/ascii.h"

namespace zuv {

long read_port_argument(const char* s) {
    auto d = platform::read_decimal(s, 1000000);
    return d ? d->value : 0;
}

// The first failure that brought a reply wins. If COM1 sends a broken reply and COM2 stays silent,
// a find ends with COM1's failure here, while its last result is kNoReply.
ReadResult telling(ReadResult a, ReadResult b) {
    return a == ReadResult::kNoReply ? b : a;
}

namespace {

// One port of a find; the result of its read.
ReadResult find_on(Transfer t, int16 comport, const FindHow& how, std::string* why) {
    *why = open_port(t.link, comport);
    if (how.opened) how.opened(comport, *why);
    // A port not open cannot answer.
    if (!why->empty() && !how.load_default) return ReadResult::kNoReply;
    send_attention(t.link);
    if (how.reading) how.reading(comport, *why);
    if (how.load_default) return read_or_default(t);
    ReadResult result = reread(t);
    // After a failed read the marks stay, since nothing then shows that the record matches the
    // device.
    if (result == ReadResult::kRead) t.st.clear_unsaved_items();
    return result;
}

}  // namespace

Found find_device(Transfer t, int16 port, const FindHow& how) {
    Found found;
    for (int16 comport : {1, 2}) {
        if ((port == 1 || port == 2) && comport != port) continue;
        found.result = find_on(t, comport, how, &found.why);
        if (found.result == ReadResult::kRead) {
            found.comport = comport;
            return found;
        }
        found.failure = telling(found.failure, found.result);
    }
    return found;
}

const char* step_name(WriteStep step) {
    switch (step) {
        case WriteStep::kImage:
            return "writing image";
        case WriteStep::kBeaconText:
            return "writing beacon text";
        case WriteStep::kCwIdText:
            return "writing CW ID text";
        case WriteStep::kConfirming:
            break;
    }
    return "confirming";
}

namespace {

// A text message: start byte, type, the whole text, end marker. Sized for any text the
// record can hold, so a text read from the device goes back whole.
using TextMessage = std::array<byte, kTextSize + 2>;

// Framing ends a message at its first 0xFF after byte 0, hence the replacement below. A text
// without a NUL stops the loop at kTextSize - 1, so the end marker lands in the last slot,
// kTextSize + 1.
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

bool send_configuration(Link& link, platform::Clock& clock, const DeviceConfig& c,
                        const WriteHow& how) {
    auto tell = [&](WriteStep step) {
        if (how.step) how.step(step);
    };
    Driver& port = *link.port;
    tell(WriteStep::kImage);
    send(port, kAttentionMessage);
    clock.delay_ms(wait_ms::kReply);
    // The last point at which a write can be called off: the image goes out next.
    if (how.ready && !how.ready()) return false;
    send(port, c.image);
    if (c.beacon() != 0) {
        clock.delay_ms(wait_ms::kBeforeBeacon);
        tell(WriteStep::kBeaconText);
        send(port, text_message(message_type::kBeaconText, c.beacon_text));
        clock.delay_ms(wait_ms::kAfterBeacon);
    }
    if (c.cw_id() != 0) {
        clock.delay_ms(wait_ms::kMorse);
        tell(WriteStep::kCwIdText);
        send(port, text_message(message_type::kMorseText, c.cw_id_text));
        clock.delay_ms(wait_ms::kMorse);
    }
    return true;
}

WriteOutcome write_device(Link& link, platform::Clock& clock, const ConfigState& written,
                          const WriteHow& how) {
    using What = WriteOutcome::What;
    WriteOutcome out;
    if (!send_configuration(link, clock, written.device, how)) return out;
    if (how.step) how.step(WriteStep::kConfirming);
    // Starting from a copy of what was written leaves the device's record as the one thing the
    // re-read can make differ in the comparison below.
    out.held = written;
    out.read = reread(Transfer{link, out.held, clock});
    if (out.read != ReadResult::kRead) {
        out.what = out.read == ReadResult::kNoReply ? What::kNoAnswer : What::kReadFailed;
        return out;
    }
    out.items = differing_items(written, out.held);
    out.what = out.items.empty() ? What::kConfirmed : What::kHeldOtherwise;
    return out;
}

void reset_device(Driver& port, platform::Clock& clock, AfterReset after) {
    send(port, kResetMessage);
    // Returning before the discard keeps the bytes that arrive after the reset for the watcher.
    if (after == AfterReset::kWatch) return;
    clock.delay_ms(wait_ms::kReset);
    port.discard_input();
}

}  // namespace zuv
