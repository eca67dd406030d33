#include "config/command_line.h"

namespace zuv {

void upcase(char* s) {
    for (; s && *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

}  // namespace zuv
