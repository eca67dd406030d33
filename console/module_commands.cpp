#include "console/module_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "config/number.h"
#include "config/settings.h"
#include "console/dialogue.h"
#include "console/plain.h"
#include "console/session.h"
#include "link/device.h"
#include "link/framing.h"
#include "platform/ascii.h"
#include "screen/help.h"

namespace zuv {
namespace {

// After the command's own step: read the device back. A read that got the configuration
// replaced the record, so nothing edited is left unsaved; a failed one left the record as it
// was, edits included, and they stay marked.
void reread_and_clear(Session& s) {
    tell_read(s, reread(s.transfer()));
    if (!s.link.read_failed) s.st.clear_edit_state();
}

// Writes the record and reads it back. Only a device that answers with what was written
// clears the edit state, and the record becomes what it holds; otherwise the record, its
// flags and marks stay as they were written, and the operator is told why. True when the
// write is confirmed.
bool write_confirmed(Session& s) {
    s.con.cputs("Writing configuration ...");
    // An end of the program between the image and the texts would leave the device with
    // a new image and an old text; the read-back is not held.
    std::optional<platform::ExitHold> hold(std::in_place, s.con);
    auto step = [&](WriteStep at) {
        if (at != WriteStep::kConfirming) return;
        hold.reset();
        s.con.cputs("\rReading configuration ...");
    };
    WriteOutcome out = write_device(s.link, s.con, s.st, WriteHow{step, {}});
    hold.reset();
    if (s.plain) s.reply = written_words(out);
    if (out.confirmed()) {
        s.st = out.held;
        s.st.clear_edit_state();
        return true;
    }
    if (s.plain) return false;
    s.con.cprintf("\rWrite not confirmed: %s.\n\r", not_confirmed(out).c_str());
    s.con.press_any_key();
    return false;
}

// The first character of the download answer. End of input is No: nothing is written
// that the operator did not confirm.
char first_of_answer(platform::Console& con) {
    try {
        std::string ans = con.read_line(99);
        return ans.empty() ? '\0' : ans[0];
    } catch (const platform::ProgramExit&) {
        return 'N';
    }
}

}  // namespace

void KESTRAN_command(Session& s) {
    send(*s.link.port, kBlankMessage);
    reread_and_clear(s);
}

void DISP_command(Session& s) {
    s.con.cputs("Reading configuration ...");
    send(*s.link.port, kAttentionMessage);
    reread_and_clear(s);
    s.back_up();
}

void INIT_command(Session& s) {
    s.con.cputs("Loading device defaults ...");
    send(*s.link.port, kInitMessage);
    reread_and_clear(s);
}

void PERM_command(Session& s) {
    write_confirmed(s);
}

void RESET_command(Session& s) {
    reset_device(*s.link.port, s.con);
}

void GPS_command(Session& s) {
    if (!s.line.has_arg())
        s.gps_opt = 0;
    else
        s.gps_opt = read_int(s.line.arg(1)).value_or(s.gps_opt);
    std::tm now = s.con.local_time();
    char gmsg[80];
    int n;
    if (s.gps_opt == 1)
        n = std::snprintf(gmsg, sizeof gmsg,
                          "$GPRMC,%02d%02d%02d.00,A,3859.1600,N,07629.1700,W,031.0,270.0,161095,,*",
                          now.tm_hour, now.tm_min, now.tm_sec);
    else if (s.gps_opt == 2)
        n = std::snprintf(gmsg, sizeof gmsg, "$GPRMC,,,,,,,,,,,*");
    else
        n = std::snprintf(gmsg, sizeof gmsg,
                          "$GPRMC,%02d%02d%02d.00,A,3859.1100,N,07629.1200,W,031.0,270.0,161095,,*",
                          now.tm_hour, now.tm_min, now.tm_sec);
    // snprintf gives the length it wanted; only what it wrote is the sentence.
    n = std::clamp(n, 0, static_cast<int>(sizeof gmsg) - 1);
    std::vector<byte> sentence(gmsg, gmsg + n);
    sentence.push_back(kMarker);
    send(*s.link.port, sentence);
}

void H_command(Session& s) {
    if (!s.line.has_arg()) {
        if (s.plain) s.reply = "H needs a command: H B, for one.";
        return;
    }
    upcase(s.line.arg(1));
    int16 n = command_number(s.line.arg(1));
    if (n == 0) {
        if (s.plain) s.reply = std::string("No command ") + s.line.arg(1) + ".";
        return;
    }
    if (s.plain)
        say_help(s, n);
    else
        help_text(s.con, n, s.st.type);
}

void BLINK_command(Session& s) {
    s.blink = !s.blink;
}

void COM_command(Session& s) {
    if (!s.line.has_arg()) {
        s.comport = COM_find(s);
        s.back_up();
        return;
    }
    s.comport = read_int(s.line.arg(1)).value_or(s.comport);
    if (s.comport != 1 && s.comport != 2) s.comport = 1;
    COM_change(s, s.comport);
    s.back_up();
}

void Q_command(Session& s) {
    if (s.st.unsaved()) {
        if (s.plain) {
            s.con.cputs("\rParameters changed without sending to ZUV.  ");
        } else {
            s.con.cputs("Parameters changed without sending to ZUV.\n\r");
            s.con.cputs("  ");
        }
        s.con.cputs("Download prior to quitting?  (Yes/No/Cancel)  ");
        char answer = platform::upper(first_of_answer(s.con));
        if (answer == 'Y') {
            if (!write_confirmed(s)) return;
            say_reply(s);
        } else if (answer != 'N') {
            return;
        }
    }
    s.link.stop();
    throw platform::ProgramExit{1};
}

}  // namespace zuv
