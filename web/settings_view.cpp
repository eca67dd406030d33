#include "web/settings_view.h"

#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "config/settings.h"
#include "files/config_file.h"
#include "platform/cp437.h"

namespace web {
namespace {

// clang-format off
EM_JS(void, js_settings_state, (const char* json), {
    if (globalThis.zuvSettings) zuvSettings.state(JSON.parse(UTF8ToString(json)));
});
// clang-format on

// A JSON string of code page 437 text.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            out += ' ';
        } else {
            platform::append_utf8(out, platform::cp437_to_unicode(byte));
        }
    }
    return out + "\"";
}

// A row of the timing tree below PER: its label stands further in than the others' two spaces.
bool in_tree(std::string_view label) {
    std::size_t from = label.find_first_not_of("\n\r");
    std::string_view line = label.substr(from == std::string_view::npos ? label.size() : from);
    return line.size() > 2 && line.rfind("  ", 0) == 0 &&
           std::isalpha(static_cast<unsigned char>(line[2])) == 0;
}

// The unit of a setting's number, in words; empty for one that has none.
const char* unit_words(const zuv::Setting& s, zuv::DeviceType type) {
    if (s.value == zuv::Value::kDelay) return ", in 10 milliseconds";
    if (s.time.clock == zuv::Clock::kNone) return "";
    switch (s.time.unit) {
        case zuv::Unit::kSecond:
            return ", in seconds";
        case zuv::Unit::kFiveSeconds:
            return ", in 5 seconds";
        case zuv::Unit::kPeriod:
            return ", in base periods";
        case zuv::Unit::kReport:
            return type == zuv::DeviceType::kJex ? ", in position reports" : ", in base periods";
    }
    return "";
}

// One number: on the JEX encoder TELE also takes the number of analog channels.
bool numeric(zuv::Value v, zuv::DeviceType type) {
    return v == zuv::Value::kNumber || v == zuv::Value::kDelay || v == zuv::Value::kPtt ||
           (v == zuv::Value::kTelemetry && type != zuv::DeviceType::kJex);
}

// The range of "A <= n <= B" (code page 437's less-or-equal sign); false for another form.
bool number_range(const zuv::Help* help, int* min, int* max) {
    return help && help->range && std::sscanf(help->range, "%d \xF3 n \xF3 %d", min, max) == 2;
}

// The argument of the setting's command line in st.
std::string argument(const zuv::ConfigState& st, zuv::Command c) {
    std::string line = zuv::setting_line(st, c);
    std::size_t space = line.find(' ');
    return space == std::string::npos ? "" : line.substr(space + 1);
}

std::string help_text(const zuv::Help* help) {
    if (!help) return "";
    std::string text = help->syntax;
    if (help->range) text += std::string("\n") + help->range;
    return text + "\n" + help->body;
}

std::string setting_json(const zuv::ConfigState& st, const zuv::Setting& s, const char* group) {
    const zuv::Help* help = zuv::help_of(s.number, st.type);
    std::string out = "{\"keyword\":" + quoted(s.keyword);
    // The item's name and unit, as the console as lines says them.
    out += ",\"label\":" + quoted(std::string(s.words.name) + unit_words(s, st.type));
    out += ",\"help\":" + quoted(help_text(help)) + ",\"group\":" + quoted(group);
    int min = 0, max = 0;
    if (s.value == zuv::Value::kDeviceType) {
        out += ",\"kind\":\"type\"";
    } else if (numeric(s.value, st.type) && number_range(help, &min, &max)) {
        out += ",\"kind\":\"number\",\"min\":" + std::to_string(min) +
               ",\"max\":" + std::to_string(max);
    } else if (s.value == zuv::Value::kPtt) {
        out += ",\"kind\":\"number\",\"min\":0,\"max\":1";
    } else {
        out += ",\"kind\":\"text\"";
    }
    out += ",\"value\":" + quoted(argument(st, s.number));
    out += std::string(",\"unsaved\":") + (st.unsaved_items[s.number] ? "true" : "false");
    return out + "}";
}

}  // namespace

std::string settings_json(const zuv::ConfigState& st) {
    std::string out = std::string("{\"type\":") + quoted(zuv::type_name(st.type)) +
                      ",\"unsaved\":" + (st.unsaved() ? "true" : "false") + ",\"settings\":[";
    const char* group = "Station";
    bool first = true;
    for (const zuv::Setting& s : zuv::settings()) {
        if (!zuv::includes(s.runs_on, st.type)) continue;
        const char* label = zuv::label_of(s, st.type);
        if (s.number == zuv::kCmdPER)
            group = "Timing";
        else if (std::string_view(group) == "Timing" && label && !in_tree(label))
            group = "Other";
        if (!first) out += ',';
        first = false;
        out += setting_json(st, s, s.number == zuv::kCmdMODE ? "Device" : group);
    }
    return out + "]}";
}

void publish_settings(const zuv::ConfigState& st) {
    js_settings_state(settings_json(st).c_str());
}

}  // namespace web
