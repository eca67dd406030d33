/*
 * Holds two constant tables, one row for each command that edits a setting and one for each
 * command that acts, and answers questions from them. A settings row names the image bytes, flag
 * bits or text it owns, and the lookups, time arithmetic, wording, presets and comparison work
 * from that row. Both tables are checked while compiling, so a command number or word leads to a
 * single row. run_edit goes from a parsed line to the row's edit function, and value_words from
 * the stored bytes back to words. Nothing is remembered between calls: the configuration comes in
 * as an argument, and only apply_preset and run_edit take one they may change.
 */
#include "config/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "config/edit.h"
#include "config/path.h"

namespace zuv {
namespace {

// Code page 437 0xF3 is the less-or-equal sign.
constexpr const char* kByte = "0 \xF3 n \xF3 254";

// clang-format off
constexpr Setting kSettings[] = {
    {.keyword = "MODE", .number = kCmdMODE, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.flag_bits = kFlagJex}, .edit = MODE_command, .value = Value::kDeviceType,
     .draw = Draw::kNone,
     .help = {.syntax = "MODE [ ZUV | JEX ]",
            .audience = Audience::kSoftware,
            .body = "    Configures the unit as a ZUV Module or a JEX ENCODER.  Default:  ZUV"},
     .words = {.name = "Device type"}},
    {.keyword = "MYC", .number = kCmdMYC, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kEntry0, .to = img::kEntry0 + img::kSsid}, .edit = MYC_command,
     .value = Value::kCall, .label = "\n\r  MYCall [xxxxxx][-n]",
     .help = {.syntax = "MYCall [xxxxxx][-n]", .range = "0 \xF3 n \xF3 15",
            .audience = Audience::kBoth,
            .body = "    Sets the \"FROM\" call sign and its SSID.  Default:  NOCALL-0\n\n"
                  "    The call sign has up to 6 characters and may be followed by a hyphen\n"
                  "    and the SSID; without an SSID, 0 is used.  The \"TO\" call sign is\n"
                  "    fixed by APRS."},
     .words = {.name = "Call sign"}},
    {.keyword = "VIA", .number = kCmdVIA, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kPathCont, .to = kToPathEnd}, .edit = VIA_command,
     .value = Value::kPath, .draw = Draw::kPath, .label = "  VIA [xxxxxx][-n] [,xxxxxx][-n] ...\n\r   ",
     .help = {.syntax = "VIA [xxxxxx][-n] [,xxxxxx][-n] ...", .range = "0 \xF3 n \xF3 15", .col = 40,
            .audience = Audience::kBoth,
            .body = "    Sets the via path for digipeating.  Default:  NONE\n\n"
                  "    ZUV Module:  up to 8 hops, each with its own SSID.\n\n"
                  "    JEX ENCODER in \"DIGI\" mode:  up to 7 hops, each with an SSID,\n"
                  "       divided into a group of 3 hops and a group of 4.  The thumb-wheel\n"
                  "       switch on the unit chooses which group is used.\n\n"
                  "    JEX ENCODER in \"SSID\" mode (reserved for future expansion):  no\n"
                  "       digipeat hops are used; the thumb-wheel switch chooses a\n"
                  "       directional or omni-directional path that an APRS digipeater\n"
                  "       routes.\n\n"
                  "    Analog input 1 chooses the mode:  below 0.12 volts \"DIGI\", otherwise\n"
                  "    \"SSID\"."},
     .words = {.name = "Digipeater path"}},
    {.keyword = "PTT", .number = kCmdPTT, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.flag_bits = kFlagPttLow}, .edit = PTT_command, .value = Value::kPtt,
     .label = "\n\r  PTT [0|1]",
     .help = {.syntax = "PTT [0|1]",
            .audience = Audience::kBoth,
            .body = "    Sets the PTT output active low (0) or active high (1).  Default:  1"},
     .words = {.name = "PTT output"}},
    {.keyword = "MYS", .number = kCmdMYS, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kSymbol, .to = img::kSymtable}, .edit = MYS_command,
     .value = Value::kSymbol, .draw = Draw::kSymbol, .label = "\n\r  MYSymbol [sym][/,\\,(0-9 A-Z)]",
     .help = {.syntax = "MYSymbol [sym][/,\\,(0-9 A-Z)]",
            .audience = Audience::kBoth,
            .body = "    Sets the APRS symbol and the symbol table to use.  Default:  \"//\"\n"
                  "    Note:  the symbol character and the table character that follows it\n"
                  "           must not be separated by a space.\n\n"
                  "    Three combinations are allowed:\n"
                  "    second character \"/\" or none:  the first character is a symbol of\n"
                  "    the primary symbol table;\n"
                  "    second character \"\\\":  a symbol of the alternate symbol table;\n"
                  "    second character 0-9 or A-Z:  that character is an alphanumeric\n"
                  "    overlay on the secondary-table symbol given by the first character.\n"
                  "    The APRS manual lists which symbol each character stands for."},
     .words = {.name = "Symbol"}},
    {.keyword = "TXD", .number = kCmdTXD, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kTxsync, .to = img::kTxsync}, .edit = TXD_command,
     .value = Value::kDelay, .label = "  TXDelay [n]*10 msec", .preset = {32, 32},
     .help = {.syntax = "TXDelay [n]", .range = kByte,
            .audience = Audience::kBoth,
            .body = "    Sets the delay between the automatic keying of the transmitter and\n"
                  "    the start of transmission.  n counts 10 milliseconds.\n"
                  "    Default:  n=21 (213 msec)\n\n"
                  "    Sync characters are sent during the delay, so it is rounded up to a\n"
                  "    whole number of sync characters."},
     .words = {.name = "TX delay"}},
    {.keyword = "TXDP", .number = kCmdTXDP, .runs_on = kJexOnly, .listed = kJexOnly,
     .owns = {.from = img::kTxdp, .to = img::kTxdp}, .edit = TXDP_command,
     .value = Value::kDelay, .label = "  TXDP [n]*10 msec", .preset = {15, 15},
     .help = {.syntax = "TXDP [n]", .range = kByte, .col = 22,
            .audience = Audience::kJex,
            .body = "    For reports started by the PTT switch only:  the delay between the\n"
                  "    user's release of the PTT switch and the start of transmission.\n"
                  "    n counts 10 milliseconds.  Default:  n=10 (100 msec)\n\n"
                  "    Sync characters are sent during the delay, so it is rounded up to a\n"
                  "    whole number of sync characters."},
     .words = {.name = "TX delay after PTT release"}},
    {.keyword = "PER", .number = kCmdPER, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kPer, .to = img::kPer}, .edit = PER_command,
     .value = Value::kNumber, .label = "  PERiod [n]*1 sec",
     .time = {Clock::kMmss, Unit::kSecond}, .preset = {1, 1}, .mode_resets = true,
     .help = {.syntax = "PERiod [n]", .range = "1 \xF3 n \xF3 254",
            .audience = Audience::kBoth,
            .body = "    Sets the base transmission period in seconds.\n"
                  "    Default:  n=1 (1 second)\n\n"
                  "    ZUV Module:  every time interval is a multiple of PER.\n\n"
                  "    JEX ENCODER:  POS is a multiple of PER, and the other times are\n"
                  "    multiples of POS."},
     .words = {.name = "Base period", .every = true}},
    {.keyword = "POS", .number = kCmdPOS, .runs_on = kBothTypes, .listed = kZuvOnly,
     .owns = {.from = img::kPosit, .to = img::kPosit}, .edit = POS_command,
     .value = Value::kNumber, .label = "\n\r  \xC3- POSition [n]*\"PER\"",
     .jex_label = "\n\r  \xC0- POSition [n]*\"PER\"", .time = {Clock::kHms, Unit::kPeriod},
     .preset = {60, 60}, .mode_resets = true,
     .help = {.syntax = "POSition [n]", .range = kByte,
            .audience = Audience::kBoth,
            .body = "    Sets the GPS position report interval.  Default:  n=60\n"
                  "    n counts base periods (PER).\n\n"
                  "    ZUV Module:  \"POS 0\" turns position reporting off.\n\n"
                  "    JEX ENCODER:  \"POS 1\" is the minimum; position reports are always\n"
                  "    sent."},
     .words = {.name = "Position interval", .zero = "off", .every = true}},
    {.keyword = "STR", .number = kCmdSTR, .runs_on = kZuvOnly, .listed = kZuvOnly,
     .owns = {.from = img::kFilter, .to = img::kFilter + img::kFilterLen - 1},
     .edit = STR_command, .value = Value::kBytes, .label = "\n\r  \xB3  STRing <NMEA string>",
     .shown_after = img::kPosit, .preset_bytes = "GPRMC", .mode_resets = true,
     .help = {.syntax = "STRing <NMEA string>",
            .audience = Audience::kZuv,
            .body = "    Selects the NMEA sentence to transmit (for example GPRMC or GPGGA).\n"
                  "    Wildcard characters \"?\" select several sentences, and the string is\n"
                  "    padded with wildcards to 5 characters.  The JEX ENCODER uses only\n"
                  "    GPRMC, and GPRMC is the only sentence turned into APRS format; every\n"
                  "    other sentence is sent raw, without its terminating \"*\" and\n"
                  "    checksum.  To send GPRMC raw as the only sentence, put a wildcard in\n"
                  "    an unambiguous place, for example \"str ?PRMC\".\n\n"
                  "    \"str GP???\", or simply \"str GP\", sends all sentences.  The ZUV\n"
                  "    Module cannot pass them all on, since they arrive from the GPS at\n"
                  "    4800 baud and leave over AX.25 at 1200 baud; the wildcard facility\n"
                  "    is meant for a later 9600 baud packet link."},
     .words = {.name = "NMEA sentence"}},
    {.keyword = "TELE", .number = kCmdTELE, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kTele, .to = img::kTele, .flag_bits = kFlagTwoChannels},
     .edit = TELE_command, .value = Value::kTelemetry, .label = "\n\r  \xC3- TELEmetry [n]",
     .jex_label = "\n\r     \xC3- TELEmetry [n] [2|5]", .time = {Clock::kHms, Unit::kReport},
     .preset = {60, 10}, .mode_resets = true,
     .help = {.syntax = "TELEmetry [n]", .range = kByte,
            .audience = Audience::kZuv,
            .body = "    Sets the interval of telemetry transmissions (analog and digital).\n\n"
                  "    n counts base periods (PER).  Default:  n=60\n\n"
                  "    \"TELE 0\" turns telemetry transmissions off."},
     .jex_help = {.syntax = "TELEmetry [n] [2|5]", .range = kByte,
            .audience = Audience::kJex,
            .body = "    Sets the interval of telemetry transmissions (analog and digital).\n\n"
                  "    n counts the position reports actually sent.  Default:  n=10\n\n"
                  "    The second argument, 2 or 5, is the number of analog channels sent.\n"
                  "    With 2, channels 0 and 2 are sent.  Default:  5 channels\n\n"
                  "    \"TELE 0\" turns telemetry transmissions off."},
     .words = {.name = "Telemetry interval", .zero = "off", .every = true}},
    {.keyword = "B", .number = kCmdB, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.from = img::kBeacon, .to = img::kBeacon}, .edit = B_command,
     .value = Value::kNumber, .label = "\n\r  \xC3- Beacon [n]",
     .jex_label = "\n\r     \xC3- Beacon [n]", .time = {Clock::kHms, Unit::kReport},
     .mode_resets = true,
     .help = {.syntax = "Beacon [n]", .range = kByte,
            .audience = Audience::kBoth,
            .body = "    Sets the interval of beacon text transmissions.  Default:  n=0 (off).\n"
                  "    The text itself is set with the BT command.  \"B 0\", or B with no\n"
                  "    argument, turns beacon text transmissions off.\n\n"
                  "    ZUV Module:  n counts base periods (PER).\n\n"
                  "    JEX ENCODER:  n counts the position reports actually sent (POS)."},
     .words = {.name = "Beacon interval", .zero = "off", .every = true}},
    {.keyword = "BT", .number = kCmdBT, .runs_on = kBothTypes, .listed = kBothTypes,
     .owns = {.text = OwnedText::kBeacon}, .edit = BT_command, .value = Value::kText,
     .draw = Draw::kBeaconText, .label = "\n\r  \xB3  BText <text>\n\r  \xB3  ",
     .jex_label = "\n\r     \xB3  BText <text>\n\r     \xB3  ", .shown_after = img::kBeacon,
     .help = {.syntax = "BText <text>",
            .audience = Audience::kBoth,
            .body = "    Sets the beacon text, up to 80 characters.  How often it is sent is\n"
                  "    set with the B command."},
     .words = {.name = "Beacon text"}},
    {.keyword = "CW", .number = kCmdCW, .runs_on = kZuvOnly, .listed = kZuvOnly,
     .owns = {.from = img::kMorse, .to = img::kMorse}, .edit = CW_command,
     .value = Value::kNumber, .label = "\n\r  \xC0- CWid [n]",
     .time = {Clock::kHms, Unit::kPeriod}, .mode_resets = true,
     .help = {.syntax = "CWid [n]", .range = kByte,
            .audience = Audience::kZuv,
            .body = "    Sets the interval of CW ID (Morse code) transmissions.  Default:  n=0\n"
                  "    n counts base periods (PER).  The CW ID text is set with the CWI\n"
                  "    command.  \"CW 0\", or CW with no argument, turns CW ID transmissions\n"
                  "    off."},
     .words = {.name = "CW ID interval", .zero = "off", .every = true}},
    {.keyword = "CWI", .number = kCmdCWI, .runs_on = kZuvOnly, .listed = kZuvOnly,
     .owns = {.text = OwnedText::kCwId}, .edit = CWI_command, .value = Value::kText,
     .label = "\n\r     CWIdtext <text>", .shown_after = img::kMorse,
     .help = {.syntax = "CWIdtext <text>",
            .audience = Audience::kZuv,
            .body = "    Sets the CW ID text (Morse code), up to 12 characters.  How often it\n"
                  "    is sent is set with the CW command."},
     .words = {.name = "CW ID text"}},
    {.keyword = "AUTO", .number = kCmdAUTO, .runs_on = kJexOnly, .listed = kJexOnly,
     .owns = {.from = img::kAuto, .to = img::kAuto}, .edit = AUTO_command,
     .value = Value::kNumber, .label = "\n\r     \xC0- AUTO [n]",
     .time = {Clock::kHms, Unit::kReport}, .preset = {4, 4}, .mode_resets = true,
     .help = {.syntax = "AUTO [n]", .range = kByte,
            .audience = Audience::kJex,
            .body = "    Sets the automatic transmission interval.  Default:  n=4\n\n"
                  "    n counts position reporting periods (POS).  When the AUTO timer runs\n"
                  "    out and the channel has been quiet for the QUIET time, an automatic\n"
                  "    position report is sent.  \"AUTO 0\" turns automatic transmissions\n"
                  "    off."},
     .words = {.name = "Automatic report interval", .zero = "off", .every = true}},
    {.keyword = "QUIET", .number = kCmdQUIET, .runs_on = kJexOnly, .listed = kJexOnly,
     .owns = {.from = img::kQuiet, .to = img::kQuiet}, .edit = QUIET_command,
     .value = Value::kNumber, .label = "\n\r  QUIET [n]*5 sec",
     .time = {Clock::kMmss, Unit::kFiveSeconds}, .preset = {2, 2}, .mode_resets = true,
     .help = {.syntax = "QUIET [n]", .range = kByte,
            .audience = Audience::kJex,
            .body = "    Sets the quiet time-out.  Default:  n=2 (10 seconds)\n\n"
                  "    n counts 5 seconds.  QUIET matters only when the AUTO timer is not\n"
                  "    zero:  when the AUTO timer runs out and the channel has been quiet\n"
                  "    for the QUIET time, an automatic position report is sent."},
     .words = {.name = "Quiet time"}},
};

// Commands that own no part of the configuration. They have no edit function, so run_edit returns
// false for their numbers. KESTRAN is listed for no device type and has an empty help:
// command_number still finds it, but help_of gives null for it.
constexpr Action kActions[] = {
    {.keyword = "BLINK", .number = kCmdBLINK, .listed = kBothTypes,
     .help = {.syntax = "BLINK",
            .audience = Audience::kSoftware,
            .body = "    Toggles between blinking and greyed-out text for the items not yet\n"
                  "    stored in the module's EEPROM.  Items are stored with the \"PERM\"\n"
                  "    command."}},
    {.keyword = "COM", .number = kCmdCOM, .listed = kBothTypes,
     .help = {.syntax = "COM <n>", .range = "n=1,2",
            .audience = Audience::kSoftware,
            .body = "    Selects the COM port to which the module is connected.  When no port\n"
                  "    is given, both COM ports are searched for signs of a powered module\n"
                  "    and the first port that answers is used.  A number other than 1 or 2\n"
                  "    selects COM1."}},
    {.keyword = "DISP", .number = kCmdDISP, .listed = kBothTypes,
     .help = {.syntax = "DISPlay",
            .audience = Audience::kSoftware,
            .body = "    Reads the current configuration from the module and shows it."}},
    {.keyword = "GPS", .number = kCmdGPS, .listed = kBothTypes,
     .help = {.syntax = "GPS",
            .audience = Audience::kSoftware,
            .body = "    Sends the module a dummy GPRMC sentence for testing and display."}},
    {.keyword = "H", .number = kCmdH, .listed = kBothTypes,
     .help = {.syntax = "Help [command]",
            .audience = Audience::kSoftware,
            .body = "    Context-sensitive help."}, .alias = "HELP"},
    {.keyword = "INIT", .number = kCmdINIT, .listed = kBothTypes,
     .help = {.syntax = "INIT",
            .audience = Audience::kSoftware,
            .body = "    Sets the module to the default configuration (that of the JEX ENCODER)\n"
                  "    and shows the default parameters."}},
    {.keyword = "KESTRAN", .number = kCmdKESTRAN, .listed = kNoType,
     .help = {}},
    {.keyword = "PERM", .number = kCmdPERM, .listed = kBothTypes,
     .help = {.syntax = "PERManent",
            .audience = Audience::kSoftware,
            .body = "    Sends the current configuration parameters to the module, where they\n"
                  "    stay until the next PERM."}},
    {.keyword = "Q", .number = kCmdQ, .listed = kBothTypes,
     .help = {.syntax = "Quit",
            .audience = Audience::kSoftware,
            .body = "    Quits the program."}},
    {.keyword = "RESET", .number = kCmdRESET, .listed = kBothTypes,
     .help = {.syntax = "RESET",
            .audience = Audience::kBoth,
            .body = "    Software reset.\n\n"
                  "    A module that receives a configuration command enters command mode\n"
                  "    and stays there, sending no telemetry, until it is reset.  The\n"
                  "    commands that do this are those that talk to the module:  \"INIT\",\n"
                  "    \"PERM\" and \"DISP\".  The program runs \"DISP\" when it starts, so once\n"
                  "    it has started, the module has to be reset even if nothing was\n"
                  "    changed.  Switching the module's power off and on also resets it."}},
};
// clang-format on

// Every number from 1 to kCommandCount has one row in one of the tables.
constexpr bool one_row_per_number() {
    // Counts rows across both tables: a forgotten number gives 0 rows, a number used twice gives
    // 2, and either one ends the check with false.
    for (int n = 1; n <= kCommandCount; ++n) {
        int rows = 0;
        for (const Setting& s : kSettings) rows += s.number == n;
        for (const Action& a : kActions) rows += a.number == n;
        if (rows != 1) return false;
    }
    // The loop cannot notice a row whose number lies outside 1 to kCommandCount, but such a row
    // makes the total too large. The 17 settings and 10 actions make 27.
    return std::size(kSettings) + std::size(kActions) == kCommandCount;
}
// find_setting and find_action stop at the first match and rely on this: with one row for each
// number, the order of the rows cannot change what they return.
static_assert(one_row_per_number(), "one row for each command number");

// No keyword or alias stands twice in the tables.
constexpr bool words_distinct() {
    // One place for each row and one more for the single alias, HELP. A second alias needs a
    // larger array; writing past the end during constant evaluation does not compile.
    std::array<std::string_view, kCommandCount + 1> words{};
    std::size_t n = 0;
    for (const Setting& s : kSettings) words[n++] = s.keyword;
    for (const Action& a : kActions) words[n++] = a.keyword;
    // Aliases go into the same list as the keywords, so an alias that equals some other command's
    // keyword is caught too.
    for (const Action& a : kActions)
        if (a.alias) words[n++] = a.alias;
    // k starts after i, so each pair is compared once and no word is compared with itself. The
    // words are string_views because == on two const char* would compare addresses instead of
    // characters.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = i + 1; k < n; ++k)
            if (words[i] == words[k]) return false;
    return true;
}
// command_number returns the first match and looks through the settings first, so a word standing
// twice would make the later row unreachable by name.
static_assert(words_distinct(), "keywords distinct");

}  // namespace

// The span refers to a table that lives as long as the program, so pointers to its rows may be
// kept.
std::span<const Setting> settings() {
    return kSettings;
}

// Gives the rows in table order, including the one listed for no type; a caller that shows them to
// the user has to test listed itself, as listed_keywords does.
std::span<const Action> actions() {
    return kActions;
}

// Gives null for the number of an action and for 0, which is what command_number returns for an
// unknown word, so its result can be passed here unchecked.
const Setting* find_setting(int command) {
    for (const Setting& s : kSettings)
        if (s.number == command) return &s;
    return nullptr;
}

// The counterpart of find_setting: for a number from 1 to kCommandCount exactly one of the two
// finds a row, and outside that range both give null.
const Action* find_action(int command) {
    for (const Action& a : kActions)
        if (a.number == command) return &a;
    return nullptr;
}

// The comparison is exact and minds the case, so the word must already be in capitals and must not
// be null. Longer or shorter spellings are not resolved here: "POS" gives kCmdPOS, while
// "POSITION" and "pos" give 0.
int16 command_number(const char* word) {
    for (const Setting& s : kSettings)
        if (std::strcmp(s.keyword, word) == 0) return s.number;
    // alias is null in the rows that have none, and strcmp must not be given a null pointer, hence
    // the test of w before the call.
    for (const Action& a : kActions)
        for (const char* w : {a.keyword, a.alias})
            if (w && std::strcmp(w, word) == 0) return a.number;
    return 0;
}

// The result is not null for any number, so it can go straight into a message; a number outside
// the tables gives "?". For a command with an alias this is the keyword, so kCmdH gives "H" and
// not "HELP".
const char* keyword_of(int command) {
    if (const Setting* s = find_setting(command)) return s->keyword;
    if (const Action* a = find_action(command)) return a->keyword;
    return "?";
}

// The separate JEX text is chosen only when the type is JEX and the row has one, as TELE does;
// otherwise both types share the general text. runs_on plays no part, so the help for TXDP is
// returned for a ZUV as well.
const Help* help_of(int command, DeviceType type) {
    const Help* h = nullptr;
    if (const Setting* s = find_setting(command))
        h = type == DeviceType::kJex && s->jex_help.syntax ? &s->jex_help : &s->help;
    else if (const Action* a = find_action(command))
        h = &a->help;
    // A row with an empty help gives null just as an unknown number does, which leaves callers a
    // single case to test.
    return h && h->syntax ? h : nullptr;
}

// Goes by listed and not by runs_on. The two can differ: POS runs on both types but is listed for
// the ZUV alone.
std::vector<const char*> listed_keywords(DeviceType type) {
    std::vector<const char*> out;
    for (const Setting& s : kSettings)
        if (includes(s.listed, type)) out.push_back(s.keyword);
    for (const Action& a : kActions)
        if (includes(a.listed, type)) out.push_back(a.keyword);
    // The vector holds pointers, so sorting without this comparison would order them by address.
    // Byte order puts a word before the longer ones it begins, which gives B, BLINK, BT.
    std::sort(out.begin(), out.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return out;
}

// A row without a JEX label uses the same one for both types. POS needs two because its place in
// the drawn tree differs: the ZUV label starts with a branch (0xC3), as more lines follow, and the
// JEX label with a corner (0xC0).
const char* label_of(const Setting& s, DeviceType type) {
    return type == DeviceType::kJex && s.jex_label ? s.jex_label : s.label;
}

// Both ends of the range belong to it, hence the + 1: STR runs from kFilter to kFilter +
// kFilterLen - 1, which makes kFilterLen characters. The length is passed explicitly, so a zero
// byte does not cut the string short. The row must own bytes with a fixed end; VIA, whose end is
// the mark kToPathEnd, does not qualify.
std::string owned_bytes(const DeviceConfig& c, const Setting& s) {
    const auto* bytes =
        reinterpret_cast<const char*>(&c.image[static_cast<std::size_t>(s.owns.from)]);
    return std::string(bytes, static_cast<std::size_t>(s.owns.to - s.owns.from + 1));
}

// Whatever is not kCwId gives the beacon text, kNone included, so a caller whose row may own no
// text has to test for kNone first, as holds_as_written does. The reference points into c and is
// valid no longer than c is.
const Text& owned_text(const DeviceConfig& c, OwnedText which) {
    return which == OwnedText::kCwId ? c.cw_id_text : c.beacon_text;
}

// A text counts as sent when the interval that goes with it is not 0: B decides for the beacon
// text, CW for the CW ID. kNone gives false.
bool text_sent(const DeviceConfig& c, OwnedText which) {
    if (which == OwnedText::kBeacon) return c.beacon() != 0;
    if (which == OwnedText::kCwId) return c.cw_id() != 0;
    return false;
}

// The seconds that one count lasts in rows measured in reports. With PER 1 and POS 60 this is 60
// for a JEX and 1 for a ZUV. per is a long so that the product is formed in that type; even three
// factors of 254, as seconds_of may multiply, come to 16387064 and fit 32 bits.
long report_base(const DeviceConfig& c, DeviceType type) {
    long per = c.period();
    return type == DeviceType::kJex ? per * c.position() : per;
}

// Turns the row's stored count into seconds by its unit, or gives nothing when the count stands
// for no time. QUIET 2 gives 5 * 2 = 10. TELE 10 on a JEX with PER 1 and POS 60 gives 60 * 10 =
// 600, while on a ZUV the same count gives 10. The row must own an image byte if it has a clock.
std::optional<long> seconds_of(const Setting& s, const DeviceConfig& c, DeviceType type) {
    if (s.time.clock == Clock::kNone) return std::nullopt;
    long v = c.at(s.owns.from);
    // Stands before the test for 0, so a row that counts plain seconds gets its value back even
    // when that is 0.
    if (s.time.unit == Unit::kSecond) return v;
    // A count of 0 has no time, which lets count_words use the row's own word for it, such as
    // "off".
    if (v == 0) return std::nullopt;
    if (s.time.unit == Unit::kFiveSeconds) return 5 * v;
    if (s.time.unit == Unit::kPeriod) return c.period() * v;
    // A position interval of 0 (only a device's own image can hold one) leaves what counts
    // position reports without a time.
    long t = report_base(c, type) * v;
    if (t == 0) return std::nullopt;
    return t;
}

// Both forms are 19 characters wide while the leading field has two digits, so they line up below
// each other on the screen. t must not be negative, because the parts are cast to unsigned. Every
// clock other than kHms gets the minutes form.
std::string clock_text(Clock clock, long t) {
    char buf[40];
    if (clock == Clock::kHms) {
        // Taking the whole hours away leaves r below 3600, so its minutes stay below 60: 3661
        // gives h = 1 and r = 61, shown as 01:01:01. From 360000 seconds on the hours take more
        // than two digits and the text grows, for which the buffer has room.
        auto h = static_cast<unsigned>(t / 3600);
        long r = t - 3600L * h;
        std::snprintf(buf, sizeof buf, "(%02u:%02u:%02u hh:mm:ss)", h,
                      static_cast<unsigned>(r / 60), static_cast<unsigned>(r % 60));
    } else {
        // Minutes are not carried over into hours. QUIET 254 is 1270 seconds and shows as 21:10;
        // an hour would show as 60:00.
        std::snprintf(buf, sizeof buf, "(   %02u:%02u    mm:ss)", static_cast<unsigned>(t / 60),
                      static_cast<unsigned>(t % 60));
    }
    return buf;
}

// Splits t into hours, minutes and seconds and joins the parts that are not 0: 3605 gives "1 hour
// 5 seconds" and 90 gives "1 minute 30 seconds".
std::string time_words(long t) {
    struct Part {
        long size;
        const char* name;
    };
    std::string out;
    // The sizes must run from large to small, since each step passes only its remainder on to the
    // next.
    for (Part p : {Part{3600, "hour"}, Part{60, "minute"}, Part{1, "second"}}) {
        long n = t / p.size;
        t %= p.size;
        // Parts of 0 are skipped, except for the seconds when nothing has been written yet. So 60
        // gives "1 minute", but 0 gives "0 seconds" instead of an empty string.
        if (n == 0 && !(p.size == 1 && out.empty())) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(n) + " " + p.name + (n == 1 ? "" : "s");
    }
    return out;
}

namespace {

// Built in steps: at -O3 g++ 12 warns of an overlapping copy in `"..." + std::string&&`.
std::string quoted_words(std::string_view bytes) {
    std::string out = "\"";
    out += bytes;
    out += '"';
    return out;
}

// Hops from..to, ", " between them.
std::string hop_words(const DeviceConfig& c, int from, int to) {
    // Both ends are included. Entry 0 is the unit's own call sign, so callers start at 1. If from
    // is greater than to, the loop does not run and the answer is "none", which path_words relies
    // on.
    std::string out;
    for (int k = from; k <= to; ++k) {
        if (k > from) out += ", ";
        out += call_sign(c, k, CallEnd::kFirstBlank);
    }
    // The string is empty when the range held no hop, and also when its one hop has a blank call
    // sign and an SSID of 0.
    return out.empty() ? "none" : out;
}

// The JEX encoder's hops in the two groups its switch chooses between.
std::string path_words(const DeviceConfig& c, DeviceType type) {
    // With five hops a JEX gives hops 1, 2 and 3 in the first group and 4 and 5 in the second. A
    // ZUV gets one plain list. An empty path is answered at once, so that a JEX does not show two
    // groups that both read "none".
    int n = c.hop_count();
    if (n == 0) return "none";
    if (type != DeviceType::kJex) return hop_words(c, 1, n);
    // The minimum keeps the first group from reading entries past the last hop in use. The second
    // needs no such limit: with two hops its range is 4 to 2, which is empty and reads "none".
    return "hops 1 to 3: " + hop_words(c, 1, std::min(n, 3)) +
           "; hops 4 to 7: " + hop_words(c, 4, n);
}

std::string symbol_words(const DeviceConfig& c) {
    // The symbol comes first and the table after it, for example ">" in quotes followed by ",
    // overlay A". For an overlay the table byte is itself the character shown. A table that is
    // neither alternate nor overlay is called primary.
    std::string out = quoted_words(std::string(1, c.symbol()));
    if (c.symbol_table() == SymbolTable::kAlternate) return out + ", alternate table";
    if (c.symbol_table() == SymbolTable::kOverlay)
        return out + ", overlay " + std::string(1, c.symbol_table_byte());
    return out + ", primary table";
}

// A count, and the time it stands for or the word for 0.
std::string count_words(const Setting& s, const DeviceConfig& c, DeviceType type) {
    // A TELE count of 60 on a ZUV with PER 1 reads "60, every 1 minute", a QUIET of 2 reads "2, 10
    // seconds" without "every", and a B of 0 reads "0, off". The number may also stand alone: a
    // missing time does not prove a count of 0, since a position interval of 0 removes the time
    // from other counts too, so v is tested again before the word for 0 is used.
    int v = c.at(s.owns.from);
    std::string out = std::to_string(v);
    if (auto t = seconds_of(s, c, type))
        out += std::string(", ") + (s.words.every ? "every " : "") + time_words(*t);
    else if (v == 0 && s.words.zero)
        out += std::string(", ") + s.words.zero;
    return out;
}

}  // namespace

// Chooses the wording by the row's kind of value. Kinds that are plain counts leave the switch and
// share the count_words call at the end. There is no default label, so a compiler that warns about
// unhandled enumeration values points here when a new kind is added.
std::string value_words(const Setting& s, const DeviceConfig& c, DeviceType type) {
    switch (s.value) {
        // The answer follows the type argument and not the flags in c, so the caller decides which
        // device the words are for.
        case Value::kDeviceType:
            return type == DeviceType::kJex ? "JEX encoder" : "ZUV module";
        case Value::kCall:
            return call_sign(c, 0, CallEnd::kFirstBlank);
        case Value::kPath:
            return path_words(c, type);
        // The stored flag and the command's digit run opposite ways: the flag set means active
        // low, which the user types as PTT 0.
        case Value::kPtt:
            return c.ptt_active_low() ? "0, active low" : "1, active high";
        case Value::kSymbol:
            return symbol_words(c);
        // The byte counts sync characters and not the 10 milliseconds of the command, so it must
        // be converted before it is shown. TXD's preset of 32 is the 213 milliseconds its help
        // gives for n=21.
        case Value::kDelay:
            return std::to_string(sync_to_ms(c.at(s.owns.from))) + " milliseconds";
        case Value::kBytes:
            return quoted_words(owned_bytes(c, s));
        case Value::kText: {
            const Text& t = owned_text(c, s.owns.text);
            // strnlen stops at the end of the array, so a text that fills it without a zero byte
            // is still read within bounds.
            return quoted_words(std::string_view(t.data(), strnlen(t.data(), t.size())));
        }
        // A JEX adds the number of analog channels to the count; a ZUV breaks out of the switch
        // and shows the count alone. A channel number up to 3 is worded as 2, a larger one as 5.
        case Value::kTelemetry:
            if (type == DeviceType::kJex)
                return count_words(s, c, type) + ", " + (c.analog_channels() <= 3 ? "2" : "5") +
                       " analog channels";
            break;
        case Value::kNumber:
            break;
    }
    return count_words(s, c, type);
}

// Puts the row's default into the image, either a run of bytes or a single one. Flag bits and
// texts the row may own are not set here, so after a preset of TELE its interval is the default
// but the choice of two or five channels has to be dealt with separately.
void apply_preset(DeviceConfig& c, const Setting& s, DeviceType type) {
    if (s.preset_bytes) {
        // The length comes from the owned range and not from the string, so preset_bytes must
        // supply at least that many characters. The terminating zero is not meant to go into the
        // image: "GPRMC" fills the five places of the sentence filter exactly.
        std::memcpy(&c.image[static_cast<std::size_t>(s.owns.from)], s.preset_bytes,
                    static_cast<std::size_t>(s.owns.to - s.owns.from + 1));
        return;
    }
    // Writes one byte at owns.from, so the row must own one; MODE, PTT and the two text rows do
    // not. The preset depends on the type: TELE gets 60 on a ZUV and 10 on a JEX, as the two
    // devices count it in different units.
    c.set(s.owns.from, preset_of(s, type));
}

namespace {

// The arguments are not interchangeable: the marker is replaced in sent alone, so a 0xFF there
// matches a '?' in held, but a 0xFF in held matches nothing.
bool same_text(const Text& sent, const Text& held) {
    for (std::size_t i = 0; i < kTextSize; ++i) {
        // The text message carries a 0xFF as '?'.
        char c = sent[i] == static_cast<char>(kMarker) ? '?' : sent[i];
        // Testing for a difference first means that a zero byte in the next test ends both texts
        // at the same place. What lies after it is not compared, so old characters behind a
        // shorter text do not count as a change.
        if (c != held[i]) return false;
        if (c == '\0') return true;
    }
    // Reached when all kTextSize characters agree and none of them is a zero byte.
    return true;
}

// Whether held holds what s owns as written holds it.
bool holds_as_written(const Setting& s, const DeviceConfig& w, const DeviceConfig& h) {
    // Tests the three kinds of property in turn, bytes, flag bits and text, and stops at the first
    // difference. A row may own more than one kind, as TELE does with its interval byte and its
    // channel flag.
    const Owns& o = s.owns;
    // A negative from marks a row that owns no image bytes, such as PTT, and must not be used as
    // an index.
    if (o.from >= 0) {
        // The path has no fixed end, so the comparison runs up to and including the end marker
        // position for the hops in w. Including it matters when the hops of w agree but the held
        // path goes on. Bytes further on are left out.
        int last = o.to == kToPathEnd ? img::end_marker(w.hop_count()) : o.to;
        for (int i = o.from; i <= last; ++i)
            if (w.at(i) != h.at(i)) return false;
    }
    // The exclusive or leaves the bits that differ, and the mask keeps those this row owns. If the
    // flags are 0101 and 0001, the difference is 0100, and only a row that owns that bit reports
    // it. Without the mask, a changed device type would also show up as a changed PTT.
    if (((w.flags() ^ h.flags()) & o.flag_bits) != 0) return false;
    // The written configuration decides whether the text matters. With its interval at 0 the text
    // is not sent, so a difference in it is not reported.
    if (o.text == OwnedText::kNone || !text_sent(w, o.text)) return true;
    return same_text(owned_text(w, o.text), owned_text(h, o.text));
}

}  // namespace

// Gives the command numbers in table order, each at most once even if several of its parts differ;
// an empty list means everything compared agrees. The order of the arguments matters, since
// written supplies the path length and decides which texts are compared. Of the two states only
// the device part is read.
std::vector<Command> differing_settings(const ConfigState& written, const ConfigState& held) {
    std::vector<Command> out;
    for (const Setting& s : kSettings)
        if (!holds_as_written(s, written.device, held.device)) out.push_back(s.number);
    return out;
}

// line.command must be filled in before the call. False means that the number belongs to no
// setting, in which case st and outcome are untouched and the caller can go on to the actions.
// True means that the edit function was called, not that it accepted the argument.
bool run_edit(ConfigState& st, CommandLine& line, EditOutcome& outcome) {
    const Setting* row = find_setting(line.command);
    if (!row) return false;
    // runs_on is not looked at here, so the edit function is called whichever device type is
    // configured.
    row->edit(Edit{st, line, outcome});
    return true;
}

}  // namespace zuv
