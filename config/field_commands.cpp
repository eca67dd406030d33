// MYC, VIA, MYS and STR: the character fields of the image.
#include <algorithm>
#include <cstring>
#include <string>

#include "config/edit.h"
#include "config/number.h"
#include "config/path.h"
#include "config/settings.h"
#include "platform/ascii.h"

namespace zuv {
namespace {

using Why = EditOutcome::Why;

// The SSID after a call sign's dash, 0 to 15; why not as typed.
int16 read_ssid(const char* digits, Why* why) {
    // The reason is written only when something is wrong, so one the caller already found survives
    // a good SSID.
    if (digits[0] == '\0') *why = Why::kNoSsid;
    auto n = read_int(digits);
    if (digits[0] != '\0' && !whole_number(digits)) *why = n ? Why::kNotWholeNumber : Why::kNoSsid;
    // A missing number counts as 0, and 20 becomes 15.
    int16 ssid = std::clamp<int16>(n.value_or(0), 0, 15);
    // Tested last, so a number out of range outranks characters left after it.
    if (n && ssid != *n) *why = Why::kSsidRange;
    return ssid;
}

}  // namespace

// Fills bytes 0 to 6 of the entry and leaves byte 7, the continuation byte, to the caller. Of
// several reasons the last one found is returned.
Why read_call_sign(const char* token, byte* entry) {
    Why why = Why::kNone;
    int copied = 0;
    while (copied < img::kCallLen && token[copied] != '\0' && token[copied] != '-') {
        entry[copied] = image_safe(token[copied]);
        if (entry[copied] != static_cast<byte>(token[copied])) why = Why::kUnsendableByte;
        ++copied;
    }
    // Stays 0 when a seventh character is no dash: ABCDEFG-5 is stored as ABCDEF with SSID 0.
    int16 ssid = 0;
    if (token[copied] == '-') {
        // A call sign left empty is typed as a dash alone.
        if (copied > 0 || token[copied + 1] != '\0') ssid = read_ssid(token + copied + 1, &why);
    } else if (token[copied] != '\0') {
        why = Why::kCallTooLong;
    }
    entry[img::kSsid] = static_cast<byte>(ssid);
    // Blanks also cover what a longer, earlier call sign left in the entry.
    for (int i = copied; i < img::kCallLen; ++i) entry[i] = ' ';
    return why;
}

void MYC_command(Edit e) {
    e.mark();
    // Only the first seven bytes of entry 0 are written, so the path announced by byte 29 survives
    // a new call sign.
    byte* own = &e.hw().image[img::entry(0)];
    if (!e.line.has_arg()) {
        e.defaulted();
        std::memcpy(own, "NOCALL", img::kCallLen);
        own[img::kSsid] = 0;
        return;
    }
    upcase(e.line.arg(1));
    Why why = read_call_sign(e.line.arg(1), own);
    if (why != Why::kNone) e.clamped(why, call_sign(e.hw(), 0, CallEnd::kLastNonBlank));
    // Since clamped keeps the first reason, extra values are reported only when the call sign
    // itself was taken as typed.
    if (e.line.tokens.count > 2) e.clamped(Why::kExtraValues);
}

namespace {

// Lower case fails here, so the token has to be upper-cased first.
bool starts_hop(const char* token) {
    char c = token[0];
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void VIA_command(Edit e) {
    auto& m = e.hw().image;
    if (!e.line.has_arg()) {
        e.defaulted();
        // The message now ends at byte 30, right behind the own call sign; bytes of old hops
        // beyond the marker stay but no longer count.
        m[img::kPathCont] = 0;
        m[img::end_marker(0)] = kMarker;
        e.mark();
        return;
    }
    const int16 limit = e.jex() ? img::kMaxHopsJex : img::kMaxHopsZuv;
    // Counts accepted hops, not tokens, so a skipped token leaves no gap in the path.
    int16 n = 0;
    for (int k = 1; k < e.line.tokens.count; ++k) {
        char* token = e.line.arg(k);
        upcase(token);
        if (!starts_hop(token)) {
            e.clamped(Why::kNotAHop);
            continue;
        }
        if (++n > limit) {
            e.clamped(Why::kTooManyHops, std::to_string(limit));
            break;
        }
        // The path is complete after every round: the entry before says that another follows, this
        // one ends the path and the marker moves behind it. The first hop sets byte 29 to 1, byte
        // 37 to 0 and byte 38 to the marker.
        m[static_cast<std::size_t>(img::entry(n - 1) + img::kCont)] = 1;
        m[static_cast<std::size_t>(img::entry(n) + img::kSsid)] = 0;
        m[static_cast<std::size_t>(img::entry(n) + img::kCont)] = 0;
        m[static_cast<std::size_t>(img::end_marker(n))] = kMarker;
        // The first hop gave byte 29 the value 1; the fourth raises it to 3, the same rule
        // settle_path applies.
        if (n > 3) m[img::kPathCont] = 3;
        // The call sign's first character replaces the marker that the round before left at the
        // start of this entry.
        Why why = read_call_sign(token, &m[static_cast<std::size_t>(img::entry(n))]);
        if (why != Why::kNone) e.clamped(why, call_sign(e.hw(), n, CallEnd::kLastNonBlank));
    }
    // With no token that can be a hop, the path stays as it was.
    if (n == 0) e.outcome = EditOutcome{EditOutcome::Result::kIgnored, Why::kNoHop, {}};
    e.mark();
}

void MYS_command(Edit e) {
    DeviceConfig& h = e.hw();
    char symbol = '/', table = '/';
    if (!e.line.has_arg()) {
        e.defaulted();
    } else {
        const char* token = e.line.arg(1);
        // The symbol keeps its case while the table is upper-cased: #a gives the symbol # with
        // overlay A.
        symbol = static_cast<char>(image_safe(token[0]));
        // The reader's rule: a table the device does not take becomes '/' now, not at the
        // next read.
        table = settled_table(platform::upper(token[1]));
        std::string taken{symbol, table};
        if (symbol != token[0]) e.clamped(Why::kUnsendableByte, taken);
        if (table != platform::upper(token[1])) e.clamped(Why::kNoTable, taken);
        // The test of token[1] keeps token[2] from being read beyond the NUL of a one-character
        // token.
        if (token[1] != '\0' && token[2] != '\0') e.clamped(Why::kSymbolTooLong, taken);
        if (e.line.tokens.count > 2) e.clamped(Why::kExtraValues);
    }
    h.set(img::kSymbol, static_cast<byte>(symbol));
    h.set(img::kSymtable, static_cast<byte>(table));
    e.mark();
}

void STR_command(Edit e) {
    // Comes before mark, so on a JEX the line leaves nothing unsaved.
    if (e.jex()) return e.ignored(Why::kOtherType);
    e.mark();
    byte* filter = &e.hw().image[img::kFilter];
    if (!e.line.has_arg()) {
        e.defaulted();
        apply_preset(e.hw(), *find_setting(kCmdSTR), e.st.type);
        return;
    }
    char* token = e.line.arg(1);
    upcase(token);
    int i = 0;
    for (; i < img::kFilterLen && token[i] != '\0'; ++i) filter[i] = image_safe(token[i]);
    // Here i is still the number of characters taken; the padding below moves it to five.
    std::string typed(token, static_cast<std::size_t>(i));
    bool cut = token[i] != '\0';
    for (; i < img::kFilterLen; ++i) filter[i] = '?';
    std::string taken(reinterpret_cast<const char*>(filter), img::kFilterLen);
    // Only the typed characters are compared, so padding is not mistaken for a replaced byte.
    if (taken.compare(0, typed.size(), typed) != 0) e.clamped(Why::kUnsendableByte, taken);
    if (typed.size() < img::kFilterLen) e.clamped(Why::kFilterPadded, taken);
    if (cut) e.clamped(Why::kFilterCut, taken);
    if (e.line.tokens.count > 2) e.clamped(Why::kExtraValues);
}

}  // namespace zuv
