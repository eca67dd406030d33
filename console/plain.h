#pragma once
// The console as lines (--plain), for screen readers and pipes: the same commands and the
// same device procedures as the screen, only told otherwise. At start and on DISP the
// configuration prints as labelled lines in the screen's order; after each command only the
// lines it changed, then what it came to in words. Nothing waits for a key.
#include <string>

#include "config/config.h"
#include "link/device.h"

namespace zuv {

struct Session;

// The configuration, then the command loop as lines; never returns normally.
[[noreturn]] void plain_run(Session& s);

// What a write came to: "Written and confirmed.", "Not written: no answer from the
// device.", ...
std::string written_words(const WriteOutcome& outcome);
// The page of a command as lines of text, without the screen's frame.
void say_help(Session& s, int16 command);
// s.reply as a line of its own, once.
void say_reply(Session& s);

}  // namespace zuv
