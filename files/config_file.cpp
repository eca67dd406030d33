#include "files/config_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "config/command_line.h"
#include "config/edit.h"
#include "config/path.h"
#include "config/settings.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace zuv {
namespace {

constexpr std::size_t kLineChars = kLineMax;
constexpr std::size_t kFileMax = std::size_t{1} << 20;
constexpr const char* kNotUtf8 = "bytes that are not UTF-8";

// A byte a line of a file can give: a glyph that maps back to it, or a tab. 0xFF, which
// the commands take as '?', is none.
bool line_byte(std::uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF) || b == '\t';
}

// Others become '?'.
std::string typeable(std::string_view s) {
    std::string out;
    for (char c : s) out += line_byte(static_cast<std::uint8_t>(c)) ? c : '?';
    return out;
}

void append_escape(std::string& out, std::uint8_t b) {
    if (b == 0) {
        out += "\\0";
        return;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(b));
    out += buf;
}

// Device bytes as UTF-8 to show: the glyphs a line can give, the rest as \xNN.
std::string shown_bytes(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b == '\t' || !line_byte(b))
            append_escape(out, b);
        else
            platform::append_utf8(out, platform::cp437_to_unicode(b));
    }
    return out;
}

std::string text_of(const std::array<char, kTextSize>& t) {
    std::size_t n = 0;
    while (n < t.size() && t[n] != '\0') ++n;
    return std::string(t.data(), n);
}

// The call sign of entry k: its six bytes up to the blanks that pad them, and the SSID.
std::string entry_call(const DeviceConfig& c, int k, std::string (*bytes)(std::string_view)) {
    return bytes(call_sign(c, k, CallEnd::kLastNonBlank));
}

std::string raw_bytes(std::string_view s) {
    return std::string(s);
}

// The hops of the path, as the screen lists them.
std::vector<std::string> hops_of(const ConfigState& st,
                                 std::string (*bytes)(std::string_view) = raw_bytes) {
    const DeviceConfig& c = st.device;
    std::vector<std::string> hops;
    int n = c.hop_count();
    for (int k = 1; k <= n; ++k) hops.push_back(entry_call(c, k, bytes));
    return hops;
}

// TXD units of 10 ms whose sync characters are nearest to the device's.
int delay_units(int16 sync) {
    int best = 0;
    for (int n = 0; n <= 254; ++n) {
        double v = std::ceil(n * kSyncPerTenMs);
        double b = std::ceil(best * kSyncPerTenMs);
        if (std::fabs(v - sync) < std::fabs(b - sync)) best = n;
    }
    return best;
}

// A delay as a line gives it in units, or, shown where no unit count gives it, in ms.
std::string delay_value(int16 sync, bool shown) {
    int units = delay_units(sync);
    if (shown && std::ceil(units * kSyncPerTenMs) != sync)
        return std::to_string(sync_to_ms(sync)) + " ms";
    return std::to_string(units);
}

// What a line leaves that a write would send.
bool same_record(const ConfigState& a, const ConfigState& b) {
    return a.device.image == b.device.image && a.device.beacon_text == b.device.beacon_text &&
           a.device.cw_id_text == b.device.cw_id_text && a.type == b.type;
}

EditOutcome run_line(ConfigState& st, std::string_view text) {
    CommandLine line;
    read_command_line(line, text);
    EditOutcome outcome;
    run_edit(st, line, outcome);
    return outcome;
}

// A line the edit took as it stands: its value as typed, or, with none, the default.
bool as_it_stands(const EditOutcome& o) {
    return o.result == EditOutcome::Result::kStored || o.result == EditOutcome::Result::kDefault;
}

bool text_setting(Command command) {
    return find_setting(command)->value == Value::kText;
}

const std::array<char, kTextSize>& text_field(const DeviceConfig& c, Command command) {
    return owned_text(c, find_setting(command)->owns.text);
}

// The value of one setting after its keyword: as a line of a file gives it (code page 437,
// bytes no line gives as '?'), or shown as the device holds it (UTF-8, those bytes as
// \xNN).
std::string value_of(const ConfigState& st, Command command, bool shown) {
    const DeviceConfig& c = st.device;
    const Setting& s = *find_setting(command);
    auto bytes = shown ? shown_bytes : typeable;
    switch (s.value) {
        case Value::kDeviceType:
            return st.jex() ? "JEX" : "ZUV";
        case Value::kCall: {
            // An empty call sign is typed as its SSID alone, "-" for none.
            std::string call = entry_call(c, 0, bytes);
            return call.empty() ? "-" : call;
        }
        case Value::kPath: {
            auto hops = hops_of(st, bytes);
            std::string line;
            for (std::size_t i = 0; i < hops.size(); ++i) line += (i == 0 ? "" : ",") + hops[i];
            return line;
        }
        case Value::kPtt:
            return c.ptt_active_low() ? "0" : "1";
        case Value::kSymbol:
            // A line gives the table as the screen shows it: one the device does not take
            // is '/' there.
            if (!shown) return typeable(std::string{c.symbol(), c.symbol_table_byte()});
            return bytes(owned_bytes(c, s));
        case Value::kDelay:
            return delay_value(static_cast<int16>(c.at(s.owns.from)), shown);
        case Value::kBytes:
            return bytes(owned_bytes(c, s));
        case Value::kTelemetry:
            if (st.jex())
                return std::to_string(c.telemetry()) + (c.analog_channels() <= 3 ? " 2" : " 5");
            return std::to_string(c.telemetry());
        case Value::kText:
            return bytes(text_of(owned_text(c, s.owns.text)));
        case Value::kNumber:
            return std::to_string(c.at(s.owns.from));
    }
    return {};
}

std::string with_keyword(Command command, const std::string& value) {
    return value.empty() ? keyword_of(command) : std::string(keyword_of(command)) + " " + value;
}

// The setting as the device holds it, to show.
std::string shown_line(const ConfigState& st, Command command) {
    return with_keyword(command, value_of(st, command, true));
}

// The text after the keyword's space and the blanks after it, as the text commands take it.
std::string text_argument(std::string_view line) {
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return {};
    std::size_t start = line.find_first_not_of(" \t", space);
    return start == std::string_view::npos ? std::string() : std::string(line.substr(start));
}

// A copy of st to run a line of command on. Where no token of a VIA line is a hop the path stays
// as it was, so its lines run on no path, as in a file checked from the start.
ConfigState run_base(const ConfigState& st, Command command) {
    ConfigState copy = st;
    if (command == kCmdVIA) run_line(copy, "VIA");
    return copy;
}

// The line a file holds for st's value: the console's own take on it, run again until it
// gives itself back and the edit takes it as it stands, as the checker will.
std::string nearest_line(const ConfigState& st, Command command) {
    std::string line = setting_line(st, command);
    for (int round = 0; round < 4; ++round) {
        ConfigState copy = run_base(st, command);
        bool taken = as_it_stands(run_line(copy, line));
        std::string next = setting_line(copy, command);
        if (next == line && taken) break;
        line = next;
    }
    return line;
}

// A line gives st's value exactly when running it on st changes nothing, and what it
// changes does not hang on what was there before (the text commands skip leading blanks).
bool gives_exactly(const ConfigState& st, Command command, const std::string& line) {
    if (text_setting(command) && text_of(text_field(st.device, command)) != text_argument(line))
        return false;
    ConfigState copy = run_base(st, command);
    run_line(copy, line);
    return same_record(copy, st);
}

std::string inexact_note(const ConfigState& st, Command command, const std::string& line) {
    return std::string(keyword_of(command)) + ": the device holds " + value_of(st, command, true) +
           ", which no " + keyword_of(command) + " value gives; saved as the nearest, " +
           cp437_to_utf8(line);
}

// A text no command gives: none, or blanks alone, which the text commands skip.
bool blank_text(const ConfigState& st, Command command) {
    return text_setting(command) &&
           text_of(text_field(st.device, command)).find_first_not_of(" \t") == std::string::npos;
}

// Whether a setting is written: a text only after a non-zero interval.
bool written(const ConfigState& st, Command command) {
    OwnedText text = find_setting(command)->owns.text;
    return text == OwnedText::kNone || text_sent(st.device, text);
}

std::string utc_text(const std::tm& t) {
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &t);
    return buf;
}

// --- reading ---

// One line of UTF-8 as code page 437; the reason when it cannot be.
std::optional<std::string> decode_line(std::string_view in, std::string* why, std::size_t* chars) {
    std::string out;
    *chars = 0;
    for (std::size_t i = 0; i < in.size();) {
        auto cp = platform::next_code_point(in, &i);
        if (!cp) {
            *why = kNotUtf8;
            return std::nullopt;
        }
        ++*chars;
        if (*cp == '\t') {
            out += '\t';
            continue;
        }
        auto c = platform::unicode_to_cp437(*cp);
        if (!c) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "character U+%04X has no code page 437 form",
                          static_cast<unsigned>(*cp));
            *why = buf;
            return std::nullopt;
        }
        out += static_cast<char>(*c);
    }
    return out;
}

// Why the checker does not take a line the edit has run on, or "" when it takes it: it
// takes what the edit stored as typed.
std::string refusal(const EditOutcome& o, Command command, DeviceType was,
                    const ConfigState& after) {
    using Why = EditOutcome::Why;
    switch (o.why) {
        case Why::kNeedsBeacon:
            return "the beacon interval (B) must be non-zero to set the beacon text (BT)";
        case Why::kNeedsMorse:
            return "the CW ID interval (CW) must be non-zero to set the CW ID text (CWI)";
        case Why::kBeaconFormat:
        case Why::kMorseFormat:
            return "the command needs a text";
        case Why::kMorseReplaced:
            return "the CW ID cannot send some of these characters; the console would take \"" +
                   escaped(cp437_to_utf8(o.taken)) + "\"";
        case Why::kOtherType:
            return std::string(keyword_of(command)) + " does nothing on the " + type_name(was);
        default:
            break;
    }
    if (as_it_stands(o)) return {};
    return "the console would clamp, cut or refuse this and take \"" +
           escaped(cp437_to_utf8(setting_line(after, command))) + "\"";
}

class Checker {
  public:
    explicit Checker(Script& s) : s_(s), name_(s.name) {
        load_default(scratch_.device);
        scratch_.type = scratch_.device.device_type();
    }

    void line(int number, std::string_view raw);
    // The lines that follow come from elsewhere: errors name them so.
    void from(std::string name) { name_ = std::move(name); }
    void finish() {
        if (!saw_mode_ && s_.errors.empty())
            s_.errors.push_back(s_.name + ": no MODE line (MODE ZUV or MODE JEX comes first)");
    }

  private:
    void error(int number, const std::string& line, const std::string& why) {
        s_.errors.push_back(name_ + ":" + std::to_string(number) + ": \"" + line + "\": " + why);
    }
    void check_command(int number, const std::string& text, const std::string& shown);
    std::string first_on(Command command) const;

    Script& s_;
    std::string name_;
    // The lines run on the default, in order: what the file gives such a unit.
    ConfigState& scratch_ = s_.on_default;
    bool saw_mode_ = false;
    std::array<int, kCommandCount + 1> seen_{};
    std::array<std::string, kCommandCount + 1> seen_in_{};
};

void Checker::line(int number, std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // A comment is never checked: it may hold anything, a port's name or a club's.
    std::size_t start = raw.find_first_not_of(" \t");
    if (start == std::string_view::npos || raw[start] == '#') return;
    std::string why;
    std::size_t chars = 0;
    auto text = decode_line(raw, &why, &chars);
    if (!text) return error(number, escaped(raw), why);
    if (chars > kLineChars)
        return error(number, escaped(cp437_to_utf8(text->substr(0, 40))) + "...",
                     "the line is over 128 characters");
    check_command(number, text->substr(start), escaped(raw));
}

// Where a setting was first given: "line 3" in the same file, "f.cfg:3" from another.
std::string Checker::first_on(Command command) const {
    const auto i = static_cast<std::size_t>(command);
    return (seen_in_[i] == name_ ? "line " : seen_in_[i] + ":") + std::to_string(seen_[i]);
}

void Checker::check_command(int number, const std::string& text, const std::string& shown) {
    CommandLine line;
    read_command_line(line, text);
    // Commas are separators to the console, so a line of them holds no command.
    if (line.tokens.count == 0) return error(number, shown, "no command, separators alone");
    std::string keyword = line.arg(0);
    if (line.command == 0) return error(number, shown, "unknown command " + cp437_to_utf8(keyword));
    auto command = static_cast<Command>(line.command);
    if (!find_setting(command))
        return error(number, shown,
                     std::string(keyword_of(command)) +
                         " is a module or console command; a file holds settings only");
    if (!saw_mode_ && command != kCmdMODE)
        return error(number, shown, "the settings come after MODE ZUV or MODE JEX");
    // A second MODE would reset the intervals the lines before it gave.
    if (command == kCmdMODE && saw_mode_)
        return error(number, shown,
                     "MODE given again (first on " + first_on(command) + "): a file has one MODE");
    // Alone, a setting command gives its default; VIA alone is the empty path --save writes.
    if (!line.has_arg() && command != kCmdVIA)
        return error(number, shown, "no value; in a file every setting but VIA needs one");
    saw_mode_ = true;
    DeviceType was = scratch_.type;
    EditOutcome outcome;
    run_edit(scratch_, line, outcome);
    if (std::string why = refusal(outcome, command, was, scratch_); !why.empty())
        return error(number, shown, why);
    // A --set that replaces a line of the file is what it is for; twice in one place is a slip.
    if (seen_[static_cast<std::size_t>(command)] &&
        seen_in_[static_cast<std::size_t>(command)] == name_)
        s_.warnings.push_back(name_ + ":" + std::to_string(number) + ": " + keyword_of(command) +
                              " given again (first on " + first_on(command) + "): this one wins");
    seen_[static_cast<std::size_t>(command)] = number;
    seen_in_[static_cast<std::size_t>(command)] = name_;
    s_.lines.push_back({number, text, command});
}

// --- advice ---

bool letters_and_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The number at the front of a call sign's digits or SSID; they come from the image, so
// they are short.
int leading_number(const std::string& s) {
    auto d = platform::read_decimal(s, 100000);
    return d ? static_cast<int>(d->value) : 0;
}

// "WIDE2-1" as its name, n and N; n is -1 when the name has no digits after its letters.
struct Alias {
    std::string name;
    int n = -1;
    int ssid = 0;
};

Alias alias_of(const std::string& hop) {
    Alias a;
    std::size_t dash = hop.find('-');
    std::string call = hop.substr(0, dash);
    a.ssid = dash == std::string::npos ? 0 : leading_number(hop.substr(dash + 1));
    std::size_t digits = call.find_first_of("0123456789");
    a.name = call.substr(0, digits);
    if (digits != std::string::npos &&
        call.find_first_not_of("0123456789", digits) == std::string::npos)
        a.n = leading_number(call.substr(digits));
    else if (digits != std::string::npos)
        a.name = call;
    return a;
}

void path_advice(const ConfigState& st, std::vector<std::string>& out) {
    auto hops = hops_of(st);
    auto shown = hops_of(st, shown_bytes);
    int asked = 0;
    for (std::size_t i = 0; i < hops.size(); ++i) {
        const std::string& hop = shown[i];
        Alias a = alias_of(hops[i]);
        bool counted = (a.name == "WIDE" || a.name == "TRACE") && a.n >= 0;
        asked += counted ? a.ssid : 1;
        if (a.name == "RELAY" || (a.name == "WIDE" && a.n < 0) || a.name == "TRACE")
            out.push_back("VIA " + hop +
                          ": an obsolete alias that digipeaters no longer honour; use WIDEn-N");
        else if (a.name == "WIDE" && (a.ssid > a.n || a.n > 7))
            out.push_back("VIA " + hop + ": in WIDEn-N, N may not exceed n and n may not exceed 7");
        if (hop == "WIDE1-1" && i > 0)
            out.push_back(
                "VIA WIDE1-1: only the first hop may be WIDE1-1, for fill-in digipeaters");
    }
    if (asked > 2)
        out.push_back("VIA: the path asks for " + std::to_string(asked) +
                      " hops in all; more than two floods the shared channel");
}

}  // namespace

const char* type_name(DeviceType type) {
    return type == DeviceType::kJex ? "JEX encoder" : "ZUV module";
}

std::vector<Command> settings_of(DeviceType type) {
    std::vector<Command> out;
    for (const Setting& s : settings())
        if (includes(s.runs_on, type)) out.push_back(s.number);
    return out;
}

std::string call_sign_of(const DeviceConfig& c) {
    return entry_call(c, 0, raw_bytes);
}

std::string setting_line(const ConfigState& st, Command command) {
    return with_keyword(command, value_of(st, command, false));
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b == '\t')
            out += '\t';
        else
            platform::append_utf8(out, platform::cp437_to_unicode(b));
    }
    return out;
}

std::string port_label(const std::string& name, const std::string& path) {
    return escaped(name == path ? name : name + " (" + path + ")");
}

std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        auto cp = platform::next_code_point(text, &i);
        bool control = cp && (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp < 0xA0));
        if (cp && !control) {
            out += text.substr(at, i - at);
            continue;
        }
        if (!cp) i = at + 1;
        for (std::size_t k = at; k < i; ++k) append_escape(out, static_cast<std::uint8_t>(text[k]));
    }
    return out;
}

Saved config_text(const ConfigState& st, const FileHeader& h) {
    Saved s;
    std::string& t = s.text;
    auto note = [&](const std::string& what) {
        t += "# " + what + "\n";
        s.warnings.push_back(what);
    };
    t += "# zuvcfg " + escaped(h.version) + ", configuration of a " + type_name(st.type) + "\n";
    t += "# call sign " + value_of(st, kCmdMYC, true) + "\n";
    t += "# read " + utc_text(h.utc) + " from " + escaped(port_label(h.port, h.path)) + "\n";
    for (Command command : settings_of(st.type)) {
        if (!written(st, command)) continue;
        if (blank_text(st, command)) {
            note(std::string(keyword_of(command)) +
                 ": the device's text is empty or blank, which no command gives; not saved");
            continue;
        }
        std::string line = nearest_line(st, command);
        // A text of which the command would keep blanks alone gives no line a file may hold.
        if (text_setting(command) && text_argument(line).empty()) {
            note(std::string(keyword_of(command)) + ": the device holds " +
                 value_of(st, command, true) + ", of which a " + keyword_of(command) +
                 " line keeps no character; not saved");
            continue;
        }
        if (!gives_exactly(st, command, line)) note(inexact_note(st, command, line));
        t += cp437_to_utf8(line) + "\n";
    }
    return s;
}

Script check_script(const std::string& name, std::string_view bytes,
                    const std::vector<std::string>& sets) {
    Script s;
    s.name = name;
    if (bytes.empty()) {
        s.errors.push_back(name + ": an empty file");
        return s;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    Checker check(s);
    int number = 0;
    while (!bytes.empty() || number == 0) {
        std::size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        check.line(++number, raw);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    check.finish();
    if (!s.ok()) return s;
    check.from("--set");
    for (std::size_t i = 0; i < sets.size(); ++i) check.line(static_cast<int>(i + 1), sets[i]);
    return s;
}

namespace {

Script refused(const std::string& path, const std::string& why) {
    Script s;
    s.name = path;
    s.errors.push_back(path + ": " + why);
    return s;
}

std::string too_large(const std::string& size) {
    return size + "; a configuration file holds at most 1 MiB (" + std::to_string(kFileMax) +
           " bytes)";
}

}  // namespace

Script read_script(const std::string& path, const std::vector<std::string>& sets) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status))
        return refused(path, "is a folder, not a configuration file");
    if (std::filesystem::is_regular_file(status)) {
        std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec && size > kFileMax)
            return refused(path, too_large(std::to_string(size) + " bytes"));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused(path, std::string("cannot read: ") + std::strerror(errno));
    // One byte past the bound tells a larger file, or a device that never ends, from one
    // that fits.
    std::string bytes(kFileMax + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return refused(path, std::string("cannot read: ") + std::strerror(errno));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kFileMax) return refused(path, too_large("more than 1 MiB"));
    return check_script(path, bytes, sets);
}

void apply_script(ConfigState& st, const Script& script) {
    for (const ScriptLine& l : script.lines) run_line(st, l.text);
}

void mark_changes(ConfigState& st, const ConfigState& before) {
    st.clear_unsaved_items();
    for (const Setting& s : settings())
        if (setting_line(st, s.number) != setting_line(before, s.number))
            st.unsaved_items[static_cast<std::size_t>(s.number)] = true;
    st.image_unsaved = st.device.image != before.device.image || st.type != before.type;
    st.beacon_text_unsaved = st.device.beacon_text != before.device.beacon_text;
    st.cw_id_text_unsaved = st.device.cw_id_text != before.device.cw_id_text;
}

std::vector<std::string> air_advice(const ConfigState& st) {
    std::vector<std::string> out;
    const DeviceConfig& c = st.device;
    std::string call = call_sign_of(c);
    std::string bare = call.substr(0, call.find('-'));
    if (bare == "NOCALL" || bare == "N0CALL")
        out.push_back("MYC " + call +
                      ": the placeholder call sign; set your own before transmitting");
    else if (!letters_and_digits(bare))
        out.push_back(shown_line(st, kCmdMYC) +
                      ": an AX.25 call sign is at most 6 letters and digits");
    path_advice(st, out);
    long pos = static_cast<long>(c.period()) * c.position();
    long base = report_base(c, st.type);
    if (c.position() != 0 && pos < 60)
        out.push_back("POS: a position report every " + std::to_string(pos) +
                      " s; more often than once a minute crowds the shared channel");
    if (c.beacon() != 0 && base * c.beacon() < 600)
        out.push_back("B: the beacon text every " + std::to_string(base * c.beacon()) +
                      " s; more often than once in ten minutes crowds the shared channel");
    return out;
}

std::vector<std::string> file_advice(const Script& script) {
    bool gives_call = false;
    for (const ScriptLine& l : script.lines) gives_call |= l.command == kCmdMYC;
    std::vector<std::string> out;
    // The placeholder of the default is no unit's call when the file gives none.
    for (std::string& a : air_advice(script.on_default))
        if (gives_call || a.rfind("MYC ", 0) != 0) out.push_back(std::move(a));
    return out;
}

std::vector<std::string> diff_lines(const Script& script, const ConfigState& file,
                                    const ConfigState& device) {
    std::array<int, kCommandCount + 1> from{};  // the line that last gave each setting
    for (const ScriptLine& l : script.lines) from[static_cast<std::size_t>(l.command)] = l.number;
    std::vector<std::string> out;
    for (Command command : differing_settings(file, device)) {
        int at = from[static_cast<std::size_t>(command)];
        out.push_back(script.name + ":" + (at ? std::to_string(at) + ":" : "") + " " +
                      shown_line(file, command));
        out.push_back("device: " + shown_line(device, command));
    }
    return out;
}

}  // namespace zuv
