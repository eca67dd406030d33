#pragma once
// The device procedures: find, read, write-and-confirm and reset. Each is a fixed sequence
// of messages and waits over the transfer below (link/transfer.h) and returns what it came
// to; the console and the file modes tell that. Writing never touches the edit state: the
// caller clears it when the outcome says the write was confirmed.
#include <functional>
#include <string>

#include "config/config.h"
#include "link/transfer.h"
#include "platform/clock.h"

namespace zuv {

// The number of a port argument, read in the manner of atol.
long read_port_argument(const char* s);
// Of two failed reads, the one that says more: a reply that came over none at all.
ReadResult telling(ReadResult a, ReadResult b);

// --- find: open a port, send the attention message, read the device.

struct FindHow {
    // The console's way: a port that does not open is read all the same (its waits stay),
    // and a device that does not answer leaves the default image in its place. Otherwise a
    // port that does not open is not read, and a whole read leaves the edit state clear.
    bool load_default = false;
    // Each port once it has been opened (or could not be): the port, and why it could not
    // be opened. Then, before the read, once the attention message is out.
    std::function<void(int16 comport, const std::string& why)> opened;
    std::function<void(int16 comport, const std::string& why)> reading;
};

struct Found {
    int16 comport = 0;                          // the port the device answered on; 0 none
    ReadResult result = ReadResult::kNoReply;   // the read of the last port tried
    ReadResult failure = ReadResult::kNoReply;  // of the failed reads, the one that says most
    std::string why;  // why the last port tried could not be opened; empty when it opened
    bool answered() const { return comport != 0; }
};

// port 1 or 2: that port; anything else: COM1, then COM2 when COM1 did not answer.
Found find_device(Transfer t, int16 port, const FindHow& how = {});

// --- read: reread (link/transfer.h), on the port found.

// --- write and confirm.

enum class WriteStep { kImage, kBeaconText, kCwIdText, kConfirming };
// "writing image", "writing beacon text", "writing CW ID text", "confirming".
const char* step_name(WriteStep step);

struct WriteHow {
    std::function<void(WriteStep)> step;  // as each step starts
    // Asked once the wait after the attention message is over; no: the image does not go
    // out, and nothing but that message, which changes nothing on the device, was sent.
    std::function<bool()> ready;
};

struct WriteOutcome {
    enum class What {
        kConfirmed,      // the device holds what was written
        kHeldOtherwise,  // it holds other values for items
        kNoAnswer,       // the read-back got nothing
        kReadFailed,     // the read-back came to read
        kNotBegun,       // ready said no
    };
    What what = What::kNotBegun;
    std::string items;                       // kHeldOtherwise: "MYC, VIA"
    ReadResult read = ReadResult::kNoReply;  // what the read-back came to
    // After a whole read-back: what was written, with the device's record in place of its own.
    ConfigState held;
    bool confirmed() const { return what == What::kConfirmed; }
};

// The attention message, then the image, and each text whose interval is not 0, with their
// waits. False when ready said no.
bool send_configuration(Link& link, platform::Clock& clock, const DeviceConfig& c,
                        const WriteHow& how = {});
// send_configuration, then the re-read that confirms it, compared with written.
WriteOutcome write_device(Link& link, platform::Clock& clock, const ConfigState& written,
                          const WriteHow& how = {});

// --- reset: the device transmits again.

enum class AfterReset {
    kDrop,   // 100 ms, then what came meanwhile is dropped
    kWatch,  // nothing more: the line is watched, and what the device says next is wanted
};
void reset_device(Driver& port, platform::Clock& clock, AfterReset after = AfterReset::kDrop);

}  // namespace zuv
