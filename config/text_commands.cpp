// BT and CWI, which take the rest of the line as text, and MODE, which switches the device
// type and resets what means something else on the other type.
#include <cstring>

#include "config/edit.h"
#include "config/settings.h"

namespace zuv {
namespace {

constexpr std::size_t kBeaconMax = 80;
constexpr std::size_t kMorseMax = 12;

using Why = EditOutcome::Why;

enum class Taken { kNoSpace, kBlank, kAsTyped, kReplaced };

// The text after the first space of the line, blanks after that space skipped.
Taken take_text(const CommandLine& line, std::array<char, kTextSize>& target) {
    const char* space = std::strchr(line.typed.data(), ' ');
    if (!space) return Taken::kNoSpace;
    const char* text = space + std::strspn(space, " \t");
    if (*text == '\0') return Taken::kBlank;
    Taken taken = Taken::kAsTyped;
    std::size_t i = 0;
    // A 0xFF would end the text message early; it travels as '?'.
    for (; text[i] != '\0' && i + 1 < target.size(); ++i) {
        target[i] = static_cast<char>(image_safe(text[i]));
        if (target[i] != text[i]) taken = Taken::kReplaced;
    }
    target[i] = '\0';
    return taken;
}

// Cuts the text at max characters; true when there were more.
bool cut(std::array<char, kTextSize>& text, std::size_t max) {
    bool longer = std::strlen(text.data()) > max;
    text[max] = '\0';
    return longer;
}

}  // namespace

void BT_command(Edit e) {
    DeviceConfig& h = e.hw();
    if (h.beacon() == 0) return e.ignored(Why::kNeedsBeacon);
    Taken taken = take_text(e.line, h.beacon_text);
    if (taken == Taken::kNoSpace) return e.ignored(Why::kBeaconFormat);
    if (taken == Taken::kBlank) e.ignored(Why::kBlankText);
    bool longer = cut(h.beacon_text, kBeaconMax);
    if (taken == Taken::kReplaced) e.clamped(Why::kUnsendableByte, h.beacon_text.data());
    if (longer) e.clamped(Why::kBeaconTextCut, h.beacon_text.data());
    e.st.beacon_text_unsaved = true;
    e.mark(e.line.command);
}

bool fix_morse(char* text) {
    bool replaced = false;
    for (char* p = text; *p; ++p) {
        if (*p == ' ' || (*p >= ',' && *p <= 'Z')) continue;
        *p = ' ';
        replaced = true;
    }
    return replaced;
}

void CWI_command(Edit e) {
    if (e.jex()) return e.ignored(Why::kOtherType);
    DeviceConfig& h = e.hw();
    if (h.cw_id() == 0) return e.ignored(Why::kNeedsMorse);
    Taken taken = take_text(e.line, h.cw_id_text);
    if (taken == Taken::kNoSpace) return e.ignored(Why::kMorseFormat);
    if (taken == Taken::kBlank) e.ignored(Why::kBlankText);
    upcase(h.cw_id_text.data());
    bool longer = cut(h.cw_id_text, kMorseMax);
    // The operator is told of a replacement whatever else the edit found.
    if (fix_morse(h.cw_id_text.data()))
        e.outcome =
            EditOutcome{EditOutcome::Result::kClamped, Why::kMorseReplaced, h.cw_id_text.data()};
    if (taken == Taken::kReplaced) e.clamped(Why::kUnsendableByte, h.cw_id_text.data());
    if (longer) e.clamped(Why::kMorseTextCut, h.cw_id_text.data());
    e.st.cw_id_text_unsaved = true;
    e.mark(e.line.command);
}

void MODE_command(Edit e) {
    DeviceType was = e.st.type;
    DeviceType now = DeviceType::kZuv;
    if (e.line.has_arg()) {
        upcase(e.line.arg(1));
        if (std::strcmp(e.line.arg(1), "JEX") == 0) now = DeviceType::kJex;
        // Anything but the two types is the ZUV module.
        else if (std::strcmp(e.line.arg(1), "ZUV") != 0)
            e.clamped(Why::kUnknownType, "ZUV");
        if (e.line.tokens.count > 2) e.clamped(Why::kExtraValues);
    } else {
        e.defaulted();
    }
    e.st.type = now;
    if (now == was) return;
    DeviceConfig& h = e.hw();
    for (const Setting& s : settings()) {
        if (!s.mode_resets) continue;
        apply_preset(h, s, now);
        e.mark(s.number);
    }
    h.set_flag(kFlagJex, now == DeviceType::kJex);
    if (h.hop_count() > max_hops(now)) {
        settle_path(h, max_hops(now));
        e.mark(kCmdVIA);
    }
    e.st.image_unsaved = true;
}

}  // namespace zuv
