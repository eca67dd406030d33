#pragma once
// The page's settings view: each setting of the type, as the setting table describes it, and
// its value and unsaved mark in the console's state, handed to the page's script before each
// prompt. The view's edits come back as typed lines, so the console's own loop runs them.
#include <string>

#include "config/config.h"

namespace web {

// The settings of st's type as JSON: the type, then per setting its keyword, label, help,
// group, kind of control and range, value (the argument of its command line) and mark.
std::string settings_json(const zuv::ConfigState& st);

// Hands settings_json(st) to the page; called with the console at its prompt.
void publish_settings(const zuv::ConfigState& st);

}  // namespace web
