/*
 * Draws the configuration screen from top to bottom: display_config makes a Drawer, whose draw()
 * clears the console, writes the title rows, walks the settings table and ends with the command
 * list. For a table row, row() decides whether it is shown and which method draws it. Values come
 * from the DeviceConfig, the device type and the unsaved marks from the ConfigState in the inputs.
 * The methods share the console's cursor and attribute, so each call depends on where the one
 * before it stopped.
 */
#include "screen/config_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/path.h"
#include "config/settings.h"
#include "screen/attributes.h"

namespace zuv {
namespace {

constexpr int kValueCol = 35;
constexpr int kTimeCol = 50;
constexpr std::string_view kSecondRow = "P";

// Holds references to the console, the inputs and the record, so it must not outlive them;
// display_config uses it as a temporary.
class Drawer {
  public:
    Drawer(platform::Console& con, const ScreenInputs& in, const DeviceConfig& c)
        : con_(con), in_(in), c_(c), type_(in.st.type), jex_(in.st.jex()) {}

    void draw();

  private:
    // Label in the normal attribute, then the cursor at the value column in the item's.
    void label(const char* text, int mark) {
        set_attribute(con_, in_.blink, false);
        con_.cputs(text);
        value_at(kValueCol, mark);
    }
    void label(const Setting& s) { label(label_of(s, type_), s.number); }
    // mark indexes unsaved_items. The row is read back from the console, so the value lands on
    // whichever row the label text ended on.
    void value_at(int col, int mark) {
        con_.gotoxy(col, con_.wherey());
        set_attribute(con_, in_.blink, in_.st.unsaved_items[static_cast<std::size_t>(mark)]);
    }
    void number(int v) { con_.cprintf("%d", v); }
    void quoted(std::string_view bytes) {
        con_.cputs("\"");
        con_.put_glyphs(bytes);
        con_.cputs("\"");
    }
    void time(const Setting& s) {
        auto t = seconds_of(s, c_, type_);
        if (!t) return;
        con_.gotoxy(kTimeCol, con_.wherey());
        con_.cputs(clock_text(s.time.clock, *t).c_str());
    }

    void header();
    void row(const Setting& s);
    void plain(const Setting& s);
    void path(const Setting& s);
    void hops(int from, int to);
    void symbol(const Setting& s);
    void beacon_text(const Setting& s);
    void command_list();

    platform::Console& con_;
    const ScreenInputs& in_;
    const DeviceConfig& c_;
    DeviceType type_;
    bool jex_;
};

// Sets no attribute before its first text, so draw() must have set the normal one. Both link texts
// end at column 77: 12 characters from 66, or 17 from 61.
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
        set_attribute(con_, in_.blink, true);
        con_.cputs("Comm Link FAILURE");
        set_attribute(con_, in_.blink, false);
    }
    con_.cputs("\n\r ");
    con_.cputs(std::string(77, '=').c_str());
}

// Hops from..to, ", " between them.
void Drawer::hops(int from, int to) {
    // Hop numbers start at 1, since call sign 0 is the one plain() shows for Value::kCall. With to
    // below from, nothing is written.
    for (int k = from; k <= to; ++k) {
        if (k > from) con_.cputs(", ");
        con_.put_glyphs(call_sign(c_, k, CallEnd::kFirstBlank));
    }
}

void Drawer::path(const Setting& s) {
    label(s);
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
    // With three hops or fewer this writes nothing and the row keeps just its "(4-7)" prefix; with
    // five it lists hops 4 and 5.
    hops(4, n);
}

void Drawer::symbol(const Setting& s) {
    label(s);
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

void Drawer::beacon_text(const Setting& s) {
    // Leaves the cursor at the column the text starts from, 9 or 6, so a continued row lines up
    // under the opening quote.
    const char* prefix = jex_ ? "\n\r     \xB3  " : "\n\r  \xB3  ";
    label(s);
    // The text follows its prefix directly, not at the value column.
    con_.gotoxy(jex_ ? 9 : 6, con_.wherey());
    con_.cputs("\"");
    bool broken = false;
    for (std::size_t i = 0; i < c_.beacon_text.size() && c_.beacon_text[i] != '\0'; ++i) {
        char ch = c_.beacon_text[i];
        con_.put_glyphs(std::string_view(&ch, 1));
        // Breaks the text at most once: after the first space from index 41 on, or after index 61
        // if none came before. A space at index 45 leaves 46 characters on the first row; without
        // one it takes 62. The prefix is drawn in the normal attribute, so the item's own has to
        // be set again for the rest.
        if (!broken && ((i > 40 && ch == ' ') || i > 60)) {
            broken = true;
            set_attribute(con_, in_.blink, false);
            con_.cputs(prefix);
            set_attribute(con_, in_.blink,
                          in_.st.unsaved_items[static_cast<std::size_t>(s.number)]);
        }
    }
    con_.cputs("\"");
}

// A labelled value at the value column, and the time it stands for.
void Drawer::plain(const Setting& s) {
    label(s);
    // A negative from means there is no byte to read in the record; v is then 0 and at() is not
    // called.
    const int v = s.owns.from >= 0 ? c_.at(s.owns.from) : 0;
    switch (s.value) {
        case Value::kCall:
            con_.put_glyphs(call_sign(c_, 0, CallEnd::kFirstBlank));
            con_.cputs("\n\r");
            return;
        case Value::kPtt:
            con_.cputs(c_.ptt_active_low() ? "0 (active low)" : "1 (active high)");
            return;
        case Value::kDelay:
            con_.cprintf("%d milliseconds\n\r", sync_to_ms(v));
            return;
        case Value::kBytes:
            quoted(owned_bytes(c_, s));
            return;
        case Value::kText: {
            const Text& t = owned_text(c_, s.owns.text);
            quoted(std::string_view(t.data(), std::find(t.begin(), t.end(), '\0') - t.begin()));
            return;
        }
        case Value::kTelemetry:
            number(v);
            if (jex_) con_.cputs(c_.analog_channels() <= 3 ? " (2 CH)" : " (5 CH)");
            break;
        default:
            number(v);
    }
    time(s);
}

// The rows of the type, in the table's order; a row that follows an interval only after a
// non-zero one.
void Drawer::row(const Setting& s) {
    if (s.draw == Draw::kNone || !includes(s.runs_on, type_)) return;
    if (s.shown_after >= 0 && c_.at(s.shown_after) == 0) return;
    switch (s.draw) {
        case Draw::kPath:
            return path(s);
        case Draw::kSymbol:
            return symbol(s);
        case Draw::kBeaconText:
            return beacon_text(s);
        default:
            return plain(s);
    }
}

// The keywords the device type lists, in the table's order, on two rows: the second starts
// at the first keyword from P on.
void Drawer::command_list() {
    set_attribute(con_, in_.blink, false);
    con_.cputs("\n\n\rAllowed commands (\"H <cmd>\" for context help):\n\r");
    std::string rows;
    bool second = false;
    for (const char* keyword : listed_keywords(type_)) {
        // The first keyword opens the row without a comma, even if it is from P on. Keywords A, M,
        // P, T, for example, would give "  A, M," and "  P, T"; once the break is made, the flag
        // keeps the rest on the second row.
        if (rows.empty()) {
            rows = "  ";
        } else if (!second && std::string_view(keyword) >= kSecondRow) {
            second = true;
            rows += ",\n\r  ";
        } else {
            rows += ", ";
        }
        rows += keyword;
    }
    rows += "\n\n\r";
    con_.cputs(rows.c_str());
}

void Drawer::draw() {
    set_attribute(con_, in_.blink, false);
    con_.clrscr();
    header();
    for (const Setting& s : settings()) row(s);
    command_list();
}

}  // namespace

// c must point to a record: it is dereferenced without a check for null.
void display_config(platform::Console& con, const ScreenInputs& in, const DeviceConfig* c) {
    Drawer(con, in, *c).draw();
}

}  // namespace zuv
