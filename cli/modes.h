#pragma once
// The modes that run with no screen (--save, --show, --diff) and the file check of --load.
// Results go to standard output, progress and warnings to standard error.
#include <ctime>
#include <optional>
#include <string>

#include "cli/options.h"
#include "config/config.h"
#include "files/config_file.h"
#include "link/trace.h"

namespace zuv {

// Whether the options name a mode that runs with no screen.
bool headless_mode(const Options& opt);
// Runs it and returns the exit status; every byte on the line goes to trace, when there is one.
int run_headless(const Options& opt, const std::string& name, const std::string& version,
                 Trace* trace = nullptr);

// The file of --load, checked in full; nullopt once its errors are told.
std::optional<Script> check_load(const Options& opt, const std::string& name);
// After the start-up read: the file's lines as typed edits, marked unsaved where they
// change what the device holds.
void load_into(ConfigState& st, const Script& script);

}  // namespace zuv
