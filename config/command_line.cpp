#include "config/command_line.h"

#include "platform/ascii.h"

namespace zuv {

void upcase(char* s) {
    for (; s && *s; ++s) *s = platform::upper(*s);
}

}  // namespace zuv
