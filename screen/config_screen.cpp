#include "screen/config_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/command_numbers.h"
#include "config/path.h"
#include "screen/attributes.h"

namespace zuv {
namespace {

constexpr int kValueCol = 35;
constexpr int kTimeCol = 50;
constexpr std::string_view kSecondRow = "P";

class Drawer {
  public:
    Drawer(platform::Console& con, const ScreenInputs& in, const DeviceConfig& c)
        : con_(con), in_(in), c_(c), jex_(in.st.jex()) {}

    void draw();

  private:
    // Label in the normal attribute, then the cursor at the value column in the item's.
    void label(const char* text, int mark) {
        set_attribute(con_, in_.blink_opt, 0);
        con_.cputs(text);
        value_at(kValueCol, mark);
    }
    void value_at(int col, int mark) {
        con_.gotoxy(col, con_.wherey());
        set_attribute(con_, in_.blink_opt, in_.st.unsaved_items[static_cast<std::size_t>(mark)]);
    }
    void number(int16 v) { con_.cprintf("%d", v); }
    void hms(long t) {
        con_.gotoxy(kTimeCol, con_.wherey());
        auto h = static_cast<unsigned>(t / 3600);
        long r = t - 3600L * h;
        con_.cprintf("(%02u:%02u:%02u hh:mm:ss)", h, static_cast<unsigned>(r / 60),
                     static_cast<unsigned>(r % 60));
    }
    void mmss(long t) {
        con_.gotoxy(kTimeCol, con_.wherey());
        con_.cprintf("(   %02u:%02u    mm:ss)", static_cast<unsigned>(t / 60),
                     static_cast<unsigned>(t % 60));
    }

    void header();
    void path();
    void hops(int from, int to);
    void symbol();
    void intervals();
    void beacon_text();
    void command_list();

    platform::Console& con_;
    const ScreenInputs& in_;
    const DeviceConfig& c_;
    bool jex_;
};

void Drawer::header() {
    con_.gotoxy(1, 1);
    con_.cprintf("  %s Configuration %s", jex_ ? "JEX" : "ZUV", kScreenVersion);
    con_.gotoxy(35, 1);
    con_.cprintf("COM%d", in_.comport);
    con_.gotoxy(45, 1);
    con_.cputs(jex_ ? "\"JEX\"" : "\"ZUV\"");
    if (!in_.read_failed) {
        con_.gotoxy(66, 1);
        con_.cputs("Comm Link OK");
    } else {
        con_.gotoxy(61, 1);
        set_attribute(con_, in_.blink_opt, 1);
        con_.cputs("Comm Link FAILURE");
        set_attribute(con_, in_.blink_opt, 0);
    }
    con_.cputs("\n\r ");
    con_.cputs(std::string(77, '=').c_str());
}

// Hops from..to, ", " between them.
void Drawer::hops(int from, int to) {
    for (int k = from; k <= to; ++k) {
        if (k > from) con_.cputs(", ");
        con_.put_glyphs(call_sign(c_, k, CallEnd::kFirstBlank));
    }
}

void Drawer::path() {
    label("  VIA [xxxxxx][-n] [,xxxxxx][-n] ...\n\r   ", kCmdVIA);
    // The path stands on the row below its label, from column 4, not at the value column.
    con_.gotoxy(4, con_.wherey());
    int n = c_.hop_count();
    if (n == 0) {
        con_.cputs("-- NONE --");
        return;
    }
    if (!jex_) {
        hops(1, n);
        return;
    }
    con_.cputs("(1-3) \xC4\x10 ");
    hops(1, std::min(n, 3));
    con_.cputs("\n\r   (4-7) \xC4\x10 ");
    hops(4, n);
}

void Drawer::symbol() {
    label("\n\r  MYSymbol [sym][/,\\,(0-9 A-Z)]", kCmdMYS);
    con_.cputs("\"");
    con_.put_glyphs(std::string(1, c_.symbol()));
    con_.cputs("\"  ");
    if (c_.symbol_table() == SymbolTable::kAlternate) {
        con_.cputs("(alternate)\n\r");
    } else if (c_.symbol_table() == SymbolTable::kOverlay) {
        con_.cputs("(w/ alphanumeric overlay \"");
        con_.put_glyphs(std::string(1, c_.symbol_table_byte()));
        con_.cputs("\")\n\r");
    } else {
        con_.cputs("(primary)\n\r");
    }
}

void Drawer::beacon_text() {
    const char* prefix = jex_ ? "\n\r     \xB3  " : "\n\r  \xB3  ";
    label(jex_ ? "\n\r     \xB3  BText <text>\n\r     \xB3  "
               : "\n\r  \xB3  BText <text>\n\r  \xB3  ",
          kCmdBT);
    // The text follows its prefix directly, not at the value column.
    con_.gotoxy(jex_ ? 9 : 6, con_.wherey());
    con_.cputs("\"");
    bool broken = false;
    for (std::size_t i = 0; i < c_.beacon_text.size() && c_.beacon_text[i] != '\0'; ++i) {
        char ch = c_.beacon_text[i];
        con_.put_glyphs(std::string_view(&ch, 1));
        if (!broken && ((i > 40 && ch == ' ') || i > 60)) {
            broken = true;
            set_attribute(con_, in_.blink_opt, 0);
            con_.cputs(prefix);
            set_attribute(con_, in_.blink_opt, in_.st.unsaved_items[kCmdBT]);
        }
    }
    con_.cputs("\"");
}

void Drawer::intervals() {
    const DeviceConfig& c = c_;
    label("  TXDelay [n]*10 msec", kCmdTXD);
    con_.cprintf("%d milliseconds\n\r", sync_to_ms(c.tx_delay()));
    if (jex_) {
        label("  TXDP [n]*10 msec", kCmdTXDP);
        con_.cprintf("%d milliseconds\n\r", sync_to_ms(c.ptt_release_delay()));
    }
    label("  PERiod [n]*1 sec", kCmdPER);
    number(c.period());
    mmss(c.period());

    long per = c.period();
    long pos = per * c.position();
    // On the JEX encoder the other intervals count position reports; a position interval of
    // 0 (only a device's own image can hold one) leaves them without a time.
    long base = jex_ ? pos : per;
    label(jex_ ? "\n\r  \xC0- POSition [n]*\"PER\"" : "\n\r  \xC3- POSition [n]*\"PER\"", kCmdPOS);
    number(c.position());
    if (c.position() != 0) hms(pos);
    if (!jex_ && c.position() != 0) {
        label("\n\r  \xB3  STRing <NMEA string>", kCmdSTR);
        con_.cputs("\"");
        con_.put_glyphs(std::string_view(reinterpret_cast<const char*>(&c.image[img::kFilter]),
                                         img::kFilterLen));
        con_.cputs("\"");
    }
    label(jex_ ? "\n\r     \xC3- TELEmetry [n] [2|5]" : "\n\r  \xC3- TELEmetry [n]", kCmdTELE);
    number(c.telemetry());
    if (jex_) con_.cputs(c_.analog_channels() <= 3 ? " (2 CH)" : " (5 CH)");
    if (c.telemetry() != 0 && base * c.telemetry() != 0) hms(base * c.telemetry());

    label(jex_ ? "\n\r     \xC3- Beacon [n]" : "\n\r  \xC3- Beacon [n]", kCmdB);
    number(c.beacon());
    if (c.beacon() != 0 && base * c.beacon() != 0) hms(base * c.beacon());
    if (c.beacon() != 0) beacon_text();

    if (!jex_) {
        label("\n\r  \xC0- CWid [n]", kCmdCW);
        number(c.cw_id());
        if (c.cw_id() != 0) hms(per * c.cw_id());
        if (c.cw_id() != 0) {
            label("\n\r     CWIdtext <text>", kCmdCWI);
            con_.cputs("\"");
            std::size_t n = 0;
            while (n < c.cw_id_text.size() && c.cw_id_text[n] != '\0') ++n;
            con_.put_glyphs(std::string_view(c.cw_id_text.data(), n));
            con_.cputs("\"");
        }
        return;
    }
    label("\n\r     \xC0- AUTO [n]", kCmdAUTO);
    number(c.auto_interval());
    if (c.auto_interval() != 0 && base * c.auto_interval() != 0) hms(base * c.auto_interval());
    label("\n\r  QUIET [n]*5 sec", kCmdQUIET);
    number(c.quiet_time());
    if (c.quiet_time() != 0) mmss(5L * c.quiet_time());
}

// The keywords the device type lists, in the table's order, on two rows: the second starts
// at the first keyword from P on.
void Drawer::command_list() {
    set_attribute(con_, in_.blink_opt, 0);
    con_.cputs("\n\n\rAllowed commands (\"H <cmd>\" for context help):\n\r");
    const Listed type = jex_ ? kListedJex : kListedZuv;
    std::string rows;
    bool second = false;
    for (const CommandRow& r : kCommands) {
        if (!(r.listed & type)) continue;
        if (rows.empty()) {
            rows = "  ";
        } else if (!second && std::string_view(r.keyword) >= kSecondRow) {
            second = true;
            rows += ",\n\r  ";
        } else {
            rows += ", ";
        }
        rows += r.keyword;
    }
    rows += "\n\n\r";
    con_.cputs(rows.c_str());
}

void Drawer::draw() {
    set_attribute(con_, in_.blink_opt, 0);
    con_.clrscr();
    header();
    label("\n\r  MYCall [xxxxxx][-n]", kCmdMYC);
    con_.put_glyphs(call_sign(c_, 0, CallEnd::kFirstBlank));
    con_.cputs("\n\r");
    path();
    label("\n\r  PTT [0|1]", kCmdPTT);
    con_.cputs((c_.flags() & kFlagPttLow) ? "0 (active low)" : "1 (active high)");
    symbol();
    intervals();
    command_list();
}

}  // namespace

void display_config(platform::Console& con, const ScreenInputs& in, const DeviceConfig* c) {
    Drawer(con, in, *c).draw();
}

}  // namespace zuv
