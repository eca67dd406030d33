// B, CW, PER, POS, AUTO, QUIET, TELE, TXD, TXDP and PTT.
#include <algorithm>
#include <cmath>

#include "config/defaults.h"
#include "config/edit.h"
#include "config/number.h"

namespace zuv {
namespace {

constexpr int16 kMax = 254;  // no numeric byte may be 0xFF

enum class Only { kBoth, kZuv, kJex };

struct Interval {
    int16 config::*member;
    int pos;
    int16 TypeDefaults::*fallback;  // with no argument
    int16 low;
    Only only;
};

bool applies(const Edit& e, Only only) {
    return only == Only::kBoth || (only == Only::kJex) == e.jex();
}

const TypeDefaults& defaults(const Edit& e) {
    return type_defaults(e.st.zuv_or_jex);
}

// The value of argument k, or the old value when the token holds no number.
int16 number_or(const Edit& e, int k, int16 old) {
    return read_int(e.line.arg(k)).value_or(old);
}

void interval_command(Edit e, const Interval& iv) {
    if (!applies(e, iv.only)) return;
    int16 v = e.line.has_arg() ? number_or(e, 1, e.hw().*iv.member) : defaults(e).*iv.fallback;
    v = std::clamp<int16>(v, iv.low, kMax);
    if (iv.member == &config::posit && e.jex() && v == 0) v = 1;
    e.store(e.hw().*iv.member, iv.pos, v);
    e.mark();
}

// A delay in units of 10 ms to sync characters of 20/3 ms, rounded up.
int16 sync_chars(int16 tens_of_ms) {
    double v = std::ceil(static_cast<double>(tens_of_ms) * kSyncPerTenMs);
    return static_cast<int16>(std::clamp(v, 0.0, static_cast<double>(kMax)));
}

void delay_command(Edit e, int16 config::*member, int pos, int16 TypeDefaults::*fallback) {
    int16 v = defaults(e).*fallback;
    if (e.line.has_arg()) {
        auto n = read_int(e.line.arg(1));
        v = n ? sync_chars(*n) : e.hw().*member;
    }
    e.store(e.hw().*member, pos, v);
    e.mark();
}

void store_flags(Edit& e) {
    e.store(e.hw().flag1, img::kFlags, e.hw().flag1);
}

}  // namespace

void B_command(Edit e) {
    interval_command(e, {&config::beacon, img::kBeacon, &TypeDefaults::beacon, 0, Only::kBoth});
}
void CW_command(Edit e) {
    interval_command(e, {&config::morse, img::kMorse, &TypeDefaults::morse, 0, Only::kZuv});
}
void PER_command(Edit e) {
    interval_command(e, {&config::dtime0, img::kPer, &TypeDefaults::dtime0, 1, Only::kBoth});
}
void POS_command(Edit e) {
    interval_command(e, {&config::posit, img::kPosit, &TypeDefaults::posit, 0, Only::kBoth});
}
void AUTO_command(Edit e) {
    interval_command(e, {&config::auto1, img::kAuto, &TypeDefaults::auto1, 0, Only::kJex});
}
void QUIET_command(Edit e) {
    interval_command(e, {&config::quiet1, img::kQuiet, &TypeDefaults::quiet1, 0, Only::kJex});
}

void TELE_command(Edit e) {
    config& h = e.hw();
    if (!e.line.has_arg()) {
        h.tele = defaults(e).tele;
        if (e.jex()) {
            h.flag1 = static_cast<int16>(h.flag1 & ~kFlagTwoChannels);
            e.st.ad25 = 5;
        }
    } else {
        if (e.line.tokens.num_tok >= 3 && e.jex()) {
            e.st.ad25 = number_or(e, 2, e.st.ad25);
            if (e.st.ad25 <= 3)
                h.flag1 = static_cast<int16>(h.flag1 | kFlagTwoChannels);
            else
                h.flag1 = static_cast<int16>(h.flag1 & ~kFlagTwoChannels);
        }
        h.tele = std::clamp<int16>(number_or(e, 1, h.tele), 0, kMax);
    }
    e.store(h.tele, img::kTele, h.tele);
    store_flags(e);
    e.mark();
}

void TXD_command(Edit e) {
    delay_command(e, &config::txsync, img::kTxsync, &TypeDefaults::txsync);
}

void TXDP_command(Edit e) {
    if (!e.jex()) return;
    delay_command(e, &config::txdp, img::kTxdp, &TypeDefaults::txdp);
}

void PTT_command(Edit e) {
    config& h = e.hw();
    int16 old = (h.flag1 & kFlagPttLow) ? 0 : 1;
    int16 selection = e.line.has_arg() ? number_or(e, 1, old) : 0;
    if (selection == 1)
        h.flag1 = static_cast<int16>(h.flag1 & ~kFlagPttLow);
    else
        h.flag1 = static_cast<int16>(h.flag1 | kFlagPttLow);
    store_flags(e);
    e.mark();
}

}  // namespace zuv
