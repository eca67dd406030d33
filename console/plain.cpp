#include "console/plain.h"

#include <vector>

#include "config/settings.h"
#include "console/commands.h"
#include "console/dialogue.h"
#include "console/module_commands.h"
#include "console/session.h"
#include "config/command_line.h"
#include "screen/help.h"

namespace zuv {
namespace {

// One line of the configuration, and whether the screen would show its item now.
struct Line {
    bool shown;
    std::string text;
};
using Lines = std::vector<Line>;

// A line of its own, after whatever the command left unended ("Reading configuration ...").
void say(Session& s, const std::string& text) {
    s.con.cputs("\r");
    s.con.put_glyphs(text);
    s.con.cputs("\n");
}

std::string commands_line(DeviceType type) {
    std::string out = "Allowed commands (H and a command for its help): ";
    const char* separator = "";
    for (const char* keyword : listed_keywords(type)) {
        out += separator;
        out += keyword;
        separator = ", ";
    }
    return out;
}

bool shown(const Setting& row, const ConfigState& st) {
    if (!includes(row.runs_on, st.type)) return false;
    if (row.draw == Draw::kNone && row.value != Value::kDeviceType) return false;
    return row.shown_after < 0 || st.device.at(row.shown_after) != 0;
}

// The port and link as the screen's title row has them, each setting's item, the commands.
Lines lines_of(const Session& s) {
    const ConfigState& st = s.st;
    Lines out;
    out.push_back({true, "Port: COM" + std::to_string(s.comport) +
                             (s.link.read_failed ? ", link FAILURE" : ", link OK")});
    for (const Setting& row : settings()) {
        std::string text =
            std::string(row.words.name) + ": " + value_words(row, st.device, st.type);
        if (st.unsaved_items[static_cast<std::size_t>(row.number)]) text += " (not written)";
        out.push_back({shown(row, st), text});
    }
    out.push_back({true, commands_line(st.type)});
    return out;
}

void say_all(Session& s, const Lines& lines) {
    for (const Line& l : lines)
        if (l.shown) say(s, l.text);
}

void say_changes(Session& s, const Lines& before, const Lines& after) {
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].shown && after[i].text != before[i].text) say(s, after[i].text);
}

// Why the port could not be opened, or what came in place of a reply; once.
void say_status(Session& s) {
    if (s.port_status.empty()) return;
    say(s, s.port_status);
    s.port_status.clear();
}

std::string read_words(Session& s) {
    if (!s.link.read_failed) return "Read from the device.";
    std::string why = s.port_status.empty() ? read_failure(ReadResult::kNoReply) : s.port_status;
    s.port_status.clear();
    return "Not read: " + why + ".";
}

// What an action came to, where it did not say so itself.
std::string action_words(Session& s, int16 command) {
    switch (command) {
        case kCmdDISP:
        case kCmdCOM:
        case kCmdKESTRAN:
            return read_words(s);
        case kCmdINIT:
            return s.link.read_failed ? read_words(s) : "Device defaults loaded and read.";
        case kCmdRESET:
            return "Reset sent.";
        case kCmdGPS:
            return "Test GPS sentence sent.";
        case kCmdBLINK:
            return s.blink ? "On the full screen, unsaved items now blink."
                               : "On the full screen, unsaved items now show grey.";
        default:
            return "";
    }
}

// One command: the line, its edit or action, the lines it changed, what it came to.
void plain_step(Session& s) {
    s.con.cputs("\rcmd: ");
    std::string text;
    try {
        text = s.con.read_line(kLineMax);
    } catch (const platform::QuitKey&) {
        text = "Q";  // the end of input asks to quit
    }
    Lines before = lines_of(s);
    s.reply.clear();
    read_command_line(s.line, text);
    EditOutcome outcome;
    bool edit = run_edit(s.st, s.line, outcome);
    if (!edit) s.dispatch();
    Lines after = lines_of(s);
    if (s.line.command == kCmdDISP)
        say_all(s, after);
    else
        say_changes(s, before, after);
    if (edit) tell(s.con, outcome);
    if (s.reply.empty()) s.reply = action_words(s, s.line.command);
    say_reply(s);
    say_status(s);
}

}  // namespace

void plain_run(Session& s) {
    say_all(s, lines_of(s));
    say_status(s);
    while (true) plain_step(s);
}

std::string written_words(const WriteOutcome& outcome) {
    using What = WriteOutcome::What;
    switch (outcome.what) {
        case What::kConfirmed:
            return "Written and confirmed.";
        case What::kNotBegun:
            return "Not written.";
        case What::kNoAnswer:
            return "Not written: " + not_confirmed(outcome) + ".";
        default:
            return "Written, not confirmed: " + not_confirmed(outcome) + ".";
    }
}

void say_help(Session& s, int16 command) {
    const std::vector<std::string>& page = help_page(command, s.st.type);
    if (page.empty()) s.reply = std::string("No help for ") + keyword_of(command) + ".";
    s.con.cputs("\r");
    for (const std::string& line : page) {
        s.con.cputs(line.c_str());
        s.con.cputs("\n");
    }
}

void say_reply(Session& s) {
    if (s.reply.empty()) return;
    say(s, s.reply);
    s.reply.clear();
}

}  // namespace zuv
