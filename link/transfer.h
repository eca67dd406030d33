#pragma once
// Port selection and the transfer of the configuration.
//
// Link holds the two port drivers and the binding of the driver operations to one of them.
// Exactly one port is open from the first COM_change on; every later COM_change closes it
// before opening the next. Every exchange is a fixed sequence of messages and waits; a
// device that does not answer shows only in comm_failure, and COM_change then falls back
// to the built-in default image.
#include <array>

#include "config/config.h"
#include "link/driver.h"
#include "platform/console.h"

namespace zuv {

// The waits of the exchanges, in milliseconds.
namespace wait_ms {
constexpr int kReply = 201;  // after a request, and before each read of a re-read
constexpr int kBeforeBeacon = 501;
constexpr int kAfterBeacon = 301;
constexpr int kMorse = 201;  // before and after the CW ID text message
constexpr int kReset = 100;
}  // namespace wait_ms

constexpr byte kSettings = 0xC3;  // 4800 baud, no parity, 1 stop bit, 8 data bits

struct Link {
    std::array<Driver*, 2> drivers{};  // COM1, COM2
    Driver* port = nullptr;            // the bound operations
    int16 comm_failure = 0;
    int16 first = 1;

    Link(Driver& com1, Driver& com2) : drivers{&com1, &com2} {}
    ~Link() { stop(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    void bind(int16 comport) { port = drivers[comport == 1 ? 0 : 1]; }
    // AsynchStop of the open port, if one is open.
    void stop() {
        if (!first && port) port->AsynchStop();
        first = 1;
    }
};

// Everything the transfer works on.
struct Transfer {
    Link& link;
    ConfigState& st;
    platform::Console& con;
};

void read_hardware(Transfer t, config* c);
// Wait 201 ms and read; if that failed, wait 201 ms and read once more.
void reread(Transfer t);
void PERM_command(Transfer t, config* c);
// 0 when the device answered, 1 when the default image was loaded instead.
int16 COM_change(Transfer t, int16 comport);
// The port to record as the one in use. With no device on either port it is 1, and COM1
// is the port left open.
int16 COM_find(Transfer t);

}  // namespace zuv
