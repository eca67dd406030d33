#pragma once
// Port selection and the transfer of the configuration.
//
// Link holds the two port drivers and the binding of the driver operations to one of them.
// Exactly one port is open from the first open_port on; every later open_port closes it
// before opening the next. Every exchange is a fixed sequence of messages and waits; a
// device that does not answer shows in read_failed and in what the read returns, and
// read_or_default then falls back to the built-in default image. Nothing here talks to the
// operator: the console tells what these return. The procedures built of these steps are
// in link/device.h.
#include <array>
#include <string>
#include <vector>

#include "config/config.h"
#include "link/driver.h"
#include "platform/clock.h"

namespace zuv {

// The waits of the exchanges, in milliseconds.
namespace wait_ms {
constexpr int kReply = 201;  // after a request, and before each read of a re-read
constexpr int kBeforeBeacon = 501;
constexpr int kAfterBeacon = 301;
constexpr int kMorse = 201;  // before and after the CW ID text message
constexpr int kReset = 100;
}  // namespace wait_ms

// 4800 baud, 8 data bits, no parity, 1 stop bit.
inline constexpr platform::LineSettings kLineSettings{};

struct Link {
    std::array<Driver*, 2> drivers{};  // COM1, COM2
    Driver* port = nullptr;            // the bound operations
    bool read_failed = false;          // the last configuration read got no whole reply
    bool port_open = false;  // false until the first open_port: then there is none to close
    // When the last request whose reply never came whole was sent (clock ms); kNoneOwed when
    // every reply came. Its reply may still arrive, in the window of a later request.
    static constexpr long kNoneOwed = -1;
    long owed_since = kNoneOwed;

    Link(Driver& com1, Driver& com2) : drivers{&com1, &com2} {}
    ~Link() { stop(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    void bind(int16 comport) { port = drivers[comport == 1 ? 0 : 1]; }
    // close of the open port, if one is open.
    void stop() {
        if (port_open && port) port->close();
        port_open = false;
    }
};

// Everything the transfer works on. The clock is the console's at run time, so that its
// hold of a signal covers the waits of a write.
struct Transfer {
    Link& link;
    ConfigState& st;
    platform::Clock& clock;
};

// What a read of the configuration came to.
enum class ReadResult {
    kRead,       // a whole read: the configuration and every text asked for
    kNoReply,    // nothing came
    kShort,      // the start of a configuration reply that never became whole
    kBad,        // something else: no configuration reply, or 0xFF inside its image
    kTextShort,  // the configuration came, a text asked for did not come whole
    kLate,       // a reply came that belongs to an earlier request
};

// A read is whole only when the configuration and every text it asks for came whole, each
// for its own request; only then are c and the values derived from it replaced, and
// read_failed false. Before each request, bytes still arriving are waited out and dropped.
ReadResult read_hardware(Transfer t, DeviceConfig* c);
// Wait 201 ms and read; if that failed, wait 201 ms and read once more. Returns what the
// last read came to.
ReadResult reread(Transfer t);
// The settings the device holds otherwise than they were written (differing_settings), named
// by their keywords in the order of the screen ("MYC, VIA"); empty when it holds what was
// written.
std::string differing_items(const ConfigState& written, const ConfigState& held);

// The steps of port selection, which find_device (link/device.h) takes in turn.
// Closes the open port, binds comport's driver and opens it. Returns why it could not be
// opened, empty when it was.
std::string open_port(Link& link, int16 comport);
// Empties the receive buffer and sends the attention message.
void send_attention(Link& link);
// The re-read sequence; when the device did not answer, the default image is loaded.
ReadResult read_or_default(Transfer t);

}  // namespace zuv
