// BT and CWI, which take the rest of the line as text, and MODE, which switches the device
// type and resets what means something else on the other type.
#include <cstring>

#include "config/command_numbers.h"
#include "config/defaults.h"
#include "config/edit.h"

namespace zuv {
namespace {

constexpr std::size_t kBeaconMax = 80;
constexpr std::size_t kMorseMax = 12;

enum class Taken { kNoSpace, kBlank, kTaken };

// The text after the first space of the line, blanks after that space skipped.
Taken take_text(const CommandLine& line, std::array<char, kTextSize>& target) {
    const char* space = std::strchr(line.msg1.data(), ' ');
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
    config& h = e.hw();
    if (h.beacon == 0) {
        e.tell(EditOutcome::What::kNeedsBeacon);
        return;
    }
    if (take_text(e.line, h.btext) == Taken::kNoSpace) {
        e.tell(EditOutcome::What::kBeaconFormat);
        return;
    }
    h.btext[kBeaconMax] = '\0';
    e.st.bflag = 1;
    e.mark(e.line.fn);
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
    config& h = e.hw();
    if (h.morse == 0) {
        e.tell(EditOutcome::What::kNeedsMorse);
        return;
    }
    if (take_text(e.line, h.mtext) == Taken::kNoSpace) {
        e.tell(EditOutcome::What::kMorseFormat);
        return;
    }
    upcase(h.mtext.data());
    h.mtext[kMorseMax] = '\0';
    if (fix_morse(h.mtext.data())) {
        e.tell(EditOutcome::What::kMorseReplaced);
        e.outcome.text = h.mtext.data();
    }
    e.st.mflag = 1;
    e.mark(e.line.fn);
}

void MODE_command(Edit e) {
    int16 was = e.st.zuv_or_jex;
    int16 now = 0;
    if (e.line.has_arg()) {
        upcase(e.line.arg(1));
        if (std::strcmp(e.line.arg(1), "JEX") == 0) now = 1;
    }
    e.st.zuv_or_jex = now;
    if (now == was) return;
    config& h = e.hw();
    const TypeDefaults& d = type_defaults(now);
    e.store(h.beacon, img::kBeacon, d.beacon), e.mark(kCmdB);
    e.store(h.morse, img::kMorse, d.morse), e.mark(kCmdCW);
    e.store(h.dtime0, img::kPer, d.dtime0), e.mark(kCmdPER);
    e.store(h.posit, img::kPosit, d.posit), e.mark(kCmdPOS);
    e.store(h.auto1, img::kAuto, d.auto1), e.mark(kCmdAUTO);
    e.store(h.quiet1, img::kQuiet, d.quiet1), e.mark(kCmdQUIET);
    e.store(h.tele, img::kTele, d.tele), e.mark(kCmdTELE);
    std::memcpy(&h.cmsg[img::kFilter], d.filter, img::kFilterLen), e.mark(kCmdSTR);
    int16 flags =
        now ? static_cast<int16>(h.flag1 | kFlagJex) : static_cast<int16>(h.flag1 & ~kFlagJex);
    e.store(h.flag1, img::kFlags, flags);
    if (now == 1 && e.st.num_hops > img::kMaxHopsJex) {
        e.st.num_hops = img::kMaxHopsJex;
        h.cmsg[static_cast<std::size_t>(img::entry(img::kMaxHopsJex) + img::kCont)] = 0;
        h.cmsg[static_cast<std::size_t>(img::end_marker(img::kMaxHopsJex))] = kMarker;
        e.mark(kCmdVIA);
    }
    e.st.cflag = 1;
}

}  // namespace zuv
