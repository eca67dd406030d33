#pragma once
// Cutting a command line into tokens, in place, in the manner of strtok with the
// separators newline, tab, space and comma: runs of separators count as one and there are
// no empty tokens. At most 20 tokens are kept.
#include "config/command_line.h"

namespace zuv {

void tokenize(CommandLine& line);

}  // namespace zuv
