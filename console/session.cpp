/*
 * Picks a port, reads the device and then takes one command per turn. Start-up, drawing and
 * commands all work on the one Session, so start() has to fill in the port and device type before
 * run() draws them. A failed link does not end the loop: link.read_failed goes to the screen and
 * holds back backups, while port_status carries the reason to the next prompt.
 */
#include "console/session.h"

#include <cstring>
#include <ctime>

#include "config/command_line.h"
#include "config/settings.h"
#include "console/commands.h"
#include "console/dialogue.h"
#include "console/module_commands.h"
#include "console/plain.h"
#include "link/device.h"
#include "platform/ascii.h"
#include "screen/attributes.h"
#include "screen/config_screen.h"

namespace zuv {

void Session::start(const char* port_arg) {
    set_attribute(con, blink, false);
    con.clrscr();
    con.cputs("                     ZUV Module / JEX Encoder Configuration\n\n\n\n\r");
    // Without an argument, -1 fails the test below and both ports are searched.
    long port = port_arg ? read_port_argument(port_arg) : -1;
    if (port == 1 || port == 2) {
        comport = static_cast<int16>(port);
        COM_change(*this, comport);
    } else {
        comport = -1;
        con.cprintf("Usage:  %s <com>\n\n\r", name.c_str());
        con.cputs("    where <com> is the COM port to use (1 or 2).\n\r");
        con.cprintf("    If an incorrect argument is given, \"%s\" searches both\n\r",
                    name.c_str());
        con.cputs("    COM ports for connection to the module.\n\n\r");
        comport = COM_find(*this);
    }
    st.type = st.device.device_type();
    st.clear_unsaved_items();
    back_up();
}

void Session::back_up() {
    // A failed read leaves the record as it was, edits included, so it is not what the device
    // holds.
    if (link.read_failed) return;
    std::tm utc = platform::utc_now();
    // Any comport but 2, even -1, counts as COM1, which keeps the index into port_paths at 0 or 1.
    int16 port = comport == 2 ? 2 : 1;
    FileHeader h{"", "COM" + std::to_string(port), port_paths[port == 2 ? 1 : 0], utc};
    BackupResult b = backup_after_read(backups, st, h);
    // Only the last warning is compared: A, A, B, A is kept as A, B, A.
    if (!b.warning.empty() && (backup_warnings.empty() || backup_warnings.back() != b.warning))
        backup_warnings.push_back(b.warning);
}

void Session::step() {
    display_config(con, ScreenInputs{st, comport, link.read_failed, blink}, &st.device);
    con.discard_keys();
    con.cputs("cmd:  ");
    show_port_status();
    std::string text;
    try {
        text = con.read_line(kLineMax);
    } catch (const platform::QuitKey&) {
        // Returning here skips the clear below, so a cancelled quit shows the port status again.
        Q_command(*this);
        return;
    }
    // Cleared before the command runs, so that a status the command sets lasts until the next
    // prompt.
    port_status.clear();
    read_command_line(line, text);
    dispatch();
}

void Session::show_port_status() {
    using platform::ScreenModel;
    int col = con.screen().col(), row = con.wherey();
    if (port_status.empty() || row >= ScreenModel::kRows) return;
    // Up to the last cell but one: writing the last would scroll the screen.
    std::size_t room =
        static_cast<std::size_t>((ScreenModel::kRows - row) * ScreenModel::kCols - 1);
    con.gotoxy(1, row + 1);
    con.put_glyphs(std::string_view(port_status).substr(0, room));
    con.gotoxy(col, row);
}

void Session::run() {
    if (plain) plain_run(*this);
    while (true) step();
}

void Session::unrecognized() {
    con.press_any_key("Unrecognized command.  Press any key to continue ... ");
}

void Session::dispatch() {
    if (line.command < 1 || line.command > kCommandCount) {
        unrecognized();
        return;
    }
    run_command(*this, line.command);
}

}  // namespace zuv
