/*
 * Scans the command table in order, comparing each row's keyword, then its alias unless null.
 */
#include "console/command_table.h"

#include <cstring>

namespace zuv {

int16 function_number(const char* msg) {
    for (const CommandRow& r : kCommands)
        for (const char* word : {r.keyword, r.alias})
            if (word && std::strcmp(word, msg) == 0) return r.number;
    return 0;
}

}  // namespace zuv
