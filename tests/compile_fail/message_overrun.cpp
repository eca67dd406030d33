// Must not compile: a message body that does not fit the fixed message buffer.
#include "link/messages.h"

const zuv::Message& too_long() {
    static constexpr zuv::Message m(zuv::message_type::kRead, "THIRTEEN BYTES");
    return m;
}
