#pragma once
// The operator's side of what the link and the edits report: their messages and key waits.
#include <string>

#include "config/config.h"
#include "config/edit.h"
#include "link/device.h"
#include "platform/console.h"

namespace zuv {

struct Session;

// Opens comport and reads the device, telling the operator which port is being read and
// why it could not be opened; the reason stays in s.port_status for the screen that
// follows. 0 when the device answered, 1 when the default image was loaded instead.
int16 COM_change(Session& s, int16 comport);
// The port to record as the one in use. With no device on either port it is 1, and COM1
// is the port left open (with its reason in s.port_status), once the operator has been told
// and has pressed a key.
int16 COM_find(Session& s);

// What a failed read came to, for a program with no screen ("no device answered", ...).
const char* read_failure(ReadResult result);
// A reply that came and was not a whole one is named below the prompt until the next
// command; the screen itself says only Comm Link FAILURE.
void tell_read(Session& s, ReadResult got);
// Why a write was not confirmed, for the operator and for --apply's line ("no answer from
// the device", ...).
std::string not_confirmed(const WriteOutcome& outcome);

// The message and key wait of what an edit left for the operator, if it left anything.
void tell(platform::Console& con, const EditOutcome& outcome);

}  // namespace zuv
