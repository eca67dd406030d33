#pragma once
// Files the program writes for the operator to keep: configurations and backups.
#include <string>

namespace platform {

// Writes text to path whole or not at all: into a new file beside it, flushed to the disk,
// then put in path's place, readable by all. false, with "cannot write PATH: REASON" in *why,
// when that fails; path is then as it was.
bool replace_file(const std::string& path, const std::string& text, std::string* why);

}  // namespace platform
