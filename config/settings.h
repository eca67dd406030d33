#pragma once
// The tables of commands. A setting's row is all the console knows of it: its keyword, the
// device types it runs on and whose lists name it, the image bytes, flag bits and text it
// owns, its edit, how the screen shows it and a file writes it, what it takes with no
// argument and after MODE, and its help page. The settings stand in the order of the screen
// and of a file. An action's row holds its keyword and help page; the console binds it to its
// handler.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/command_line.h"
#include "config/command_numbers.h"
#include "config/config.h"

namespace zuv {

struct Edit;
struct EditOutcome;

// A set of device types.
enum Types : unsigned char { kNoType = 0, kZuvOnly = 1, kJexOnly = 2, kBothTypes = 3 };

constexpr bool includes(Types set, DeviceType type) {
    return (set & (type == DeviceType::kJex ? kJexOnly : kZuvOnly)) != 0;
}

enum class OwnedText : unsigned char { kNone, kBeacon, kCwId };

// Where a setting lives: image bytes `from` through `to` (none when from is below 0; up to the
// path's end marker for kToPathEnd), bits of the flag byte, a text.
constexpr int kToPathEnd = -2;
struct Owns {
    int from = -1;
    int to = -1;
    int flag_bits = 0;
    OwnedText text = OwnedText::kNone;
};

// What the value is, to the screen and to a file.
enum class Value : unsigned char {
    kDeviceType,
    kCall,       // address entry 0
    kPath,       // the hops
    kPtt,        // the active-low bit
    kSymbol,     // the symbol and its table
    kDelay,      // a TX delay in sync characters, typed in units of 10 ms
    kNumber,     // the owned byte
    kTelemetry,  // the owned byte, and on the JEX encoder the number of analog channels
    kBytes,      // the owned bytes
    kText,       // the owned text
};

// How the screen draws a row: a labelled value at the value column, one of the drawings of
// its own, or not at all.
enum class Draw : unsigned char { kNone, kPlain, kPath, kSymbol, kBeaconText };

// The time an interval stands for, shown beside it.
enum class Clock : unsigned char { kNone, kHms, kMmss };
enum class Unit : unsigned char {
    kSecond,       // the value is seconds; shown even when 0
    kFiveSeconds,  // counts 5 seconds
    kPeriod,       // counts base periods (PER)
    kReport,       // counts PER on the ZUV module, the position reports sent on the JEX encoder
};
struct Time {
    Clock clock = Clock::kNone;
    Unit unit = Unit::kSecond;
};

enum class Audience : unsigned char { kBoth, kZuv, kJex, kSoftware };

// A help page: the syntax, the allowed range from column col, whom the command is for, and
// the body: lines separated by '\n', an empty line between paragraphs.
struct Help {
    const char* syntax = nullptr;
    const char* range = nullptr;
    int col = 25;
    Audience audience = Audience::kBoth;
    const char* body = "";
};

// How the item is said in words, for a reader of lines or a form: its plain name, the word
// for a value of 0 where 0 turns it off, and whether the time it stands for is how often it
// comes ("every 30 seconds").
struct Words {
    const char* name = nullptr;
    const char* zero = nullptr;
    bool every = false;
};

struct Setting {
    const char* keyword;  // as the lists show it
    Command number;
    Types runs_on;
    Types listed;  // the types whose list of allowed commands names it
    Owns owns;
    void (*edit)(Edit);
    Value value;
    Draw draw = Draw::kPlain;
    const char* label = nullptr;      // with the line breaks before it
    const char* jex_label = nullptr;  // where the JEX encoder's screen differs
    int shown_after = -1;             // the screen shows it only while this image byte is not 0
    Time time{};
    std::array<int16, 2> preset{};       // what it takes with no argument, by DeviceType
    const char* preset_bytes = nullptr;  // the same, for a setting of several bytes
    bool mode_resets = false;            // MODE gives it the new type's preset
    Help help{};
    Help jex_help{};  // where the JEX encoder's page differs
    Words words{};
};

struct Action {
    const char* keyword;
    Command number;
    Types listed;
    Help help{};
    const char* alias = nullptr;  // a second keyword, never listed
};

std::span<const Setting> settings();
std::span<const Action> actions();

// The row of a command number; nullptr when it is none of that table.
const Setting* find_setting(int command);
const Action* find_action(int command);
// The number of the keyword or alias that equals word exactly (case counts), or 0.
int16 command_number(const char* word);
// The keyword of a command number, "?" for none.
const char* keyword_of(int command);
// The help page of a command on a type; nullptr for KESTRAN and for no command.
const Help* help_of(int command, DeviceType type);
// The keywords a type's list of allowed commands names, in order.
std::vector<const char*> listed_keywords(DeviceType type);
// The screen's label of a setting on a type.
const char* label_of(const Setting& s, DeviceType type);
// The owned image bytes as characters.
std::string owned_bytes(const DeviceConfig& c, const Setting& s);

const Text& owned_text(const DeviceConfig& c, OwnedText which);
// A text goes to the device, and into a file, only after a non-zero interval.
bool text_sent(const DeviceConfig& c, OwnedText which);

// What the intervals of kReport count, in seconds.
long report_base(const DeviceConfig& c, DeviceType type);
// The time an interval stands for, in seconds; none where its row shows no time.
std::optional<long> seconds_of(const Setting& s, const DeviceConfig& c, DeviceType type);
// "(hh:mm:ss hh:mm:ss)" or "(   mm:ss    mm:ss)".
std::string clock_text(Clock clock, long seconds);

// A time in words: "30 seconds", "1 hour 2 minutes".
std::string time_words(long seconds);
// The value of s on type in words, with its unit and what it means: "30, every 30 seconds",
// "213 milliseconds", "\"GPRMC\"". Bytes of the image and the texts stand as they are.
std::string value_words(const Setting& s, const DeviceConfig& c, DeviceType type);

// What s takes with no argument on type.
constexpr int16 preset_of(const Setting& s, DeviceType type) {
    return s.preset[static_cast<std::size_t>(type)];
}
// Runs the edit of line.command on st and leaves what it did in outcome. False when
// line.command is no setting: nothing ran.
bool run_edit(ConfigState& st, CommandLine& line, EditOutcome& outcome);

// Sets the preset of s for type into the image.
void apply_preset(DeviceConfig& c, const Setting& s, DeviceType type);

// The settings the device holds otherwise than they were written, in the order of the
// table. What no setting owns does not count: byte 13, the other bits of the flag byte,
// whatever lies behind the end marker, and a text that was not sent.
std::vector<Command> differing_settings(const ConfigState& written, const ConfigState& held);

}  // namespace zuv
