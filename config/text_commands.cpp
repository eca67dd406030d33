// BT and CWI, which take the rest of the line as text, and MODE, which switches the device
// type and resets what means something else on the other type.
#include <cstring>

#include "config/edit.h"
#include "config/settings.h"

namespace zuv {
namespace {

constexpr std::size_t kBeaconMax = 80;
constexpr std::size_t kMorseMax = 12;

enum class Taken { kNoSpace, kBlank, kTaken };

// The text after the first space of the line, blanks after that space skipped.
Taken take_text(const CommandLine& line, std::array<char, kTextSize>& target) {
    const char* space = std::strchr(line.typed.data(), ' ');
    if (!space) return Taken::kNoSpace;
    const char* text = space + std::strspn(space, " \t");
    if (*text == '\0') return Taken::kBlank;
    std::size_t i = 0;
    // A 0xFF would end the text message early; it travels as '?'.
    for (; text[i] != '\0' && i + 1 < target.size(); ++i)
        target[i] = static_cast<char>(image_safe(text[i]));
    target[i] = '\0';
    return Taken::kTaken;
}

}  // namespace

void BT_command(Edit e) {
    DeviceConfig& h = e.hw();
    if (h.beacon() == 0) {
        e.tell(EditOutcome::What::kNeedsBeacon);
        return;
    }
    if (take_text(e.line, h.beacon_text) == Taken::kNoSpace) {
        e.tell(EditOutcome::What::kBeaconFormat);
        return;
    }
    h.beacon_text[kBeaconMax] = '\0';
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
    if (e.jex()) return;
    DeviceConfig& h = e.hw();
    if (h.cw_id() == 0) {
        e.tell(EditOutcome::What::kNeedsMorse);
        return;
    }
    if (take_text(e.line, h.cw_id_text) == Taken::kNoSpace) {
        e.tell(EditOutcome::What::kMorseFormat);
        return;
    }
    upcase(h.cw_id_text.data());
    h.cw_id_text[kMorseMax] = '\0';
    if (fix_morse(h.cw_id_text.data())) {
        e.tell(EditOutcome::What::kMorseReplaced);
        e.outcome.text = h.cw_id_text.data();
    }
    e.st.cw_id_text_unsaved = true;
    e.mark(e.line.command);
}

void MODE_command(Edit e) {
    DeviceType was = e.st.type;
    DeviceType now = DeviceType::kZuv;
    if (e.line.has_arg()) {
        upcase(e.line.arg(1));
        if (std::strcmp(e.line.arg(1), "JEX") == 0) now = DeviceType::kJex;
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
