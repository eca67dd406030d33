#pragma once
// Cutting a command line into tokens, in place, in the manner of strtok with the
// separators newline, tab, space and comma: runs of separators count as one and there are
// no empty tokens. At most 20 tokens are kept.
#include <string_view>

#include "config/command_line.h"

namespace zuv {

void tokenize(CommandLine& line);

// A line as the loop takes it: at most kLineMax bytes kept as typed and cut into tokens,
// the keyword upper-cased and looked up.
void read_command_line(CommandLine& line, std::string_view text);

}  // namespace zuv
