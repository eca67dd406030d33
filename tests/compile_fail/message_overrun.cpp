// Must not compile: a message body that does not fit the fixed message buffer.
#include "link/framing.h"

const zuv::Message kTooLong(zuv::msg::kRead, "THIRTEEN BYTES");
