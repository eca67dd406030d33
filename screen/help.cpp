#include "screen/help.h"

#include <array>

#include "config/command_numbers.h"

namespace zuv {
namespace {

using Page = std::vector<std::string>;
// The help page column of the command table, by command number; TELE has one per device type.
using Pages = std::array<Page, kCommandCount + 1>;

const char* const kBoth = "    ZUV Module and JEX ENCODER.\n";
const char* const kZuv = "    ZUV Module.\n";
const char* const kJex = "    JEX ENCODER.\n";
const char* const kSoftware = "    Configuration software.\n";

// The syntax, and the range from column `col` (code page 437 0xF3 is the less-or-equal sign).
std::string header(std::string syntax, const char* range = nullptr, std::size_t col = 25) {
    if (range) {
        syntax.resize(col - 1, ' ');
        syntax += range;
    }
    return syntax;
}

const char* const kByte = "0 \xF3 n \xF3 254";

Page tele_zuv() {
    return {header("TELEmetry [n]", kByte), kZuv,
            "    Sets the interval of telemetry transmissions (analog and digital).\n",
            "    n counts base periods (PER).  Default:  n=60\n",
            "    \"TELE 0\" turns telemetry transmissions off."};
}

Page tele_jex() {
    return {header("TELEmetry [n] [2|5]", kByte),
            kJex,
            "    Sets the interval of telemetry transmissions (analog and digital).\n",
            "    n counts the position reports actually sent.  Default:  n=10\n",
            "    The second argument, 2 or 5, is the number of analog channels sent.",
            "    With 2, channels 0 and 2 are sent.  Default:  5 channels\n",
            "    \"TELE 0\" turns telemetry transmissions off."};
}

Pages make_pages() {
    Pages p;
    p[kCmdB] = {header("Beacon [n]", kByte),
                kBoth,
                "    Sets the interval of beacon text transmissions.  Default:  n=0 (off).",
                "    The text itself is set with the BT command.  \"B 0\", or B with no",
                "    argument, turns beacon text transmissions off.\n",
                "    ZUV Module:  n counts base periods (PER).\n",
                "    JEX ENCODER:  n counts the position reports actually sent (POS)."};
    p[kCmdBT] = {header("BText <text>"), kBoth,
                 "    Sets the beacon text, up to 80 characters.  How often it is sent is",
                 "    set with the B command."};
    p[kCmdTXDP] = {header("TXDP [n]", kByte, 22),
                   kJex,
                   "    For reports started by the PTT switch only:  the delay between the",
                   "    user's release of the PTT switch and the start of transmission.",
                   "    n counts 10 milliseconds.  Default:  n=10 (100 msec)\n",
                   "    Sync characters are sent during the delay, so it is rounded up to a",
                   "    whole number of sync characters."};
    p[kCmdCW] = {header("CWid [n]", kByte),
                 kZuv,
                 "    Sets the interval of CW ID (Morse code) transmissions.  Default:  n=0",
                 "    n counts base periods (PER).  The CW ID text is set with the CWI",
                 "    command.  \"CW 0\", or CW with no argument, turns CW ID transmissions",
                 "    off."};
    p[kCmdCWI] = {header("CWIdtext <text>"), kZuv,
                  "    Sets the CW ID text (Morse code), up to 12 characters.  How often it",
                  "    is sent is set with the CW command."};
    p[kCmdDISP] = {header("DISPlay"), kSoftware,
                   "    Reads the current configuration from the module and shows it."};
    p[kCmdGPS] = {header("GPS"), kSoftware,
                  "    Sends the module a dummy GPRMC sentence for testing and display."};
    p[kCmdH] = {header("Help [command]"), kSoftware, "    Context-sensitive help."};
    p[kCmdINIT] = {header("INIT"), kSoftware,
                   "    Sets the module to the default configuration (that of the JEX ENCODER)",
                   "    and shows the default parameters."};
    p[kCmdMYC] = {header("MYCall [xxxxxx][-n]", "0 \xF3 n \xF3 15"),
                  kBoth,
                  "    Sets the \"FROM\" call sign and its SSID.  Default:  NOCALL-0\n",
                  "    The call sign has up to 6 characters and may be followed by a hyphen",
                  "    and the SSID; without an SSID, 0 is used.  The \"TO\" call sign is",
                  "    fixed by APRS."};
    p[kCmdMYS] = {header("MYSymbol [sym][/,\\,(0-9 A-Z)]"),
                  kBoth,
                  "    Sets the APRS symbol and the symbol table to use.  Default:  \"//\"",
                  "    Note:  the symbol character and the table character that follows it",
                  "           must not be separated by a space.\n",
                  "    Three combinations are allowed:",
                  "    second character \"/\" or none:  the first character is a symbol of",
                  "    the primary symbol table;",
                  "    second character \"\\\":  a symbol of the alternate symbol table;",
                  "    second character 0-9 or A-Z:  that character is an alphanumeric",
                  "    overlay on the secondary-table symbol given by the first character.",
                  "    The APRS manual lists which symbol each character stands for."};
    p[kCmdPER] = {header("PERiod [n]", "1 \xF3 n \xF3 254"),
                  kBoth,
                  "    Sets the base transmission period in seconds.",
                  "    Default:  n=1 (1 second)\n",
                  "    ZUV Module:  every time interval is a multiple of PER.\n",
                  "    JEX ENCODER:  POS is a multiple of PER, and the other times are",
                  "    multiples of POS."};
    p[kCmdPERM] = {header("PERManent"), kSoftware,
                   "    Sends the current configuration parameters to the module, where they",
                   "    stay until the next PERM."};
    p[kCmdPOS] = {header("POSition [n]", kByte),
                  kBoth,
                  "    Sets the GPS position report interval.  Default:  n=60",
                  "    n counts base periods (PER).\n",
                  "    ZUV Module:  \"POS 0\" turns position reporting off.\n",
                  "    JEX ENCODER:  \"POS 1\" is the minimum; position reports are always",
                  "    sent."};
    p[kCmdPTT] = {header("PTT [0|1]"), kBoth,
                  "    Sets the PTT output active low (0) or active high (1).  Default:  1"};
    p[kCmdQ] = {header("Quit"), kSoftware, "    Quits the program."};
    p[kCmdRESET] = {header("RESET"),
                    kBoth,
                    "    Software reset.\n",
                    "    A module that receives a configuration command enters command mode",
                    "    and stays there, sending no telemetry, until it is reset.  The",
                    "    commands that do this are those that talk to the module:  \"INIT\",",
                    "    \"PERM\" and \"DISP\".  The program runs \"DISP\" when it starts, so once",
                    "    it has started, the module has to be reset even if nothing was",
                    "    changed.  Switching the module's power off and on also resets it."};
    p[kCmdTXD] = {header("TXDelay [n]", kByte),
                  kBoth,
                  "    Sets the delay between the automatic keying of the transmitter and",
                  "    the start of transmission.  n counts 10 milliseconds.",
                  "    Default:  n=21 (213 msec)\n",
                  "    Sync characters are sent during the delay, so it is rounded up to a",
                  "    whole number of sync characters."};
    p[kCmdVIA] = {header("VIA [xxxxxx][-n] [,xxxxxx][-n] ...", "0 \xF3 n \xF3 15", 40),
                  kBoth,
                  "    Sets the via path for digipeating.  Default:  NONE\n",
                  "    ZUV Module:  up to 8 hops, each with its own SSID.\n",
                  "    JEX ENCODER in \"DIGI\" mode:  up to 7 hops, each with an SSID,",
                  "       divided into a group of 3 hops and a group of 4.  The thumb-wheel",
                  "       switch on the unit chooses which group is used.\n",
                  "    JEX ENCODER in \"SSID\" mode (reserved for future expansion):  no",
                  "       digipeat hops are used; the thumb-wheel switch chooses a",
                  "       directional or omni-directional path that an APRS digipeater",
                  "       routes.\n",
                  "    Analog input 1 chooses the mode:  below 0.12 volts \"DIGI\", otherwise",
                  "    \"SSID\"."};
    p[kCmdAUTO] = {header("AUTO [n]", kByte),
                   kJex,
                   "    Sets the automatic transmission interval.  Default:  n=4\n",
                   "    n counts position reporting periods (POS).  When the AUTO timer runs",
                   "    out and the channel has been quiet for the QUIET time, an automatic",
                   "    position report is sent.  \"AUTO 0\" turns automatic transmissions",
                   "    off."};
    p[kCmdMODE] = {header("MODE [ ZUV | JEX ]"), kSoftware,
                   "    Configures the unit as a ZUV Module or a JEX ENCODER.  Default:  ZUV"};
    p[kCmdQUIET] = {header("QUIET [n]", kByte),
                    kJex,
                    "    Sets the quiet time-out.  Default:  n=2 (10 seconds)\n",
                    "    n counts 5 seconds.  QUIET matters only when the AUTO timer is not",
                    "    zero:  when the AUTO timer runs out and the channel has been quiet",
                    "    for the QUIET time, an automatic position report is sent."};
    p[kCmdBLINK] = {header("BLINK"), kSoftware,
                    "    Toggles between blinking and greyed-out text for the items not yet",
                    "    stored in the module's EEPROM.  Items are stored with the \"PERM\"",
                    "    command."};
    p[kCmdCOM] = {header("COM <n>", "n=1,2"),
                  kSoftware,
                  "    Selects the COM port to which the module is connected.  When no port",
                  "    is given, both COM ports are searched for signs of a powered module",
                  "    and the first port that answers is used.  A number other than 1 or 2",
                  "    selects COM1."};
    p[kCmdSTR] = {header("STRing <NMEA string>"),
                  kZuv,
                  "    Selects the NMEA sentence to transmit (for example GPRMC or GPGGA).",
                  "    Wildcard characters \"?\" select several sentences, and the string is",
                  "    padded with wildcards to 5 characters.  The JEX ENCODER uses only",
                  "    GPRMC, and GPRMC is the only sentence turned into APRS format; every",
                  "    other sentence is sent raw, without its terminating \"*\" and",
                  "    checksum.  To send GPRMC raw as the only sentence, put a wildcard in",
                  "    an unambiguous place, for example \"str ?PRMC\".\n",
                  "    \"str GP???\", or simply \"str GP\", sends all sentences.  The ZUV",
                  "    Module cannot pass them all on, since they arrive from the GPS at",
                  "    4800 baud and leave over AX.25 at 1200 baud; the wildcard facility",
                  "    is meant for a later 9600 baud packet link."};
    return p;
}

}  // namespace

const std::vector<std::string>& help_page(int16 command, DeviceType type) {
    static const Pages pages = make_pages();
    static const Page zuv_tele = tele_zuv();
    static const Page jex_tele = tele_jex();
    static const Page none;
    if (command == kCmdTELE) return type == DeviceType::kZuv ? zuv_tele : jex_tele;
    if (command < 1 || command > kCommandCount) return none;
    return pages[static_cast<std::size_t>(command)];
}

void help_text(platform::Console& con, int16 command, DeviceType type) {
    con.clrscr();
    con.gotoxy(36, 1);
    con.cputs("Context Help\n\n\n\n\r");
    for (const std::string& line : help_page(command, type)) {
        con.cputs(line.c_str());
        con.cputs("\n\r");
    }
    con.cputs("\n\n\r");
    con.press_any_key();
    con.cputs("\n\r");
}

}  // namespace zuv
