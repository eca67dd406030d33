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
    int pos;
    int16 TypeDefaults::*fallback;  // with no argument
    int16 low;
    Only only;
};

bool applies(const Edit& e, Only only) {
    return only == Only::kBoth || (only == Only::kJex) == e.jex();
}

const TypeDefaults& defaults(const Edit& e) {
    return type_defaults(e.st.type);
}

// The value of argument k, or the old value when the token holds no number.
int16 number_or(const Edit& e, int k, int old) {
    return read_int(e.line.arg(k)).value_or(static_cast<int16>(old));
}

void interval_command(Edit e, const Interval& iv) {
    if (!applies(e, iv.only)) return;
    int16 v = e.line.has_arg() ? number_or(e, 1, e.hw().at(iv.pos)) : defaults(e).*iv.fallback;
    v = std::clamp<int16>(v, iv.low, kMax);
    if (iv.pos == img::kPosit && e.jex() && v == 0) v = 1;
    e.hw().set(iv.pos, v);
    e.mark();
}

// A delay in units of 10 ms to sync characters of 20/3 ms, rounded up.
int16 sync_chars(int16 tens_of_ms) {
    double v = std::ceil(static_cast<double>(tens_of_ms) * kSyncPerTenMs);
    return static_cast<int16>(std::clamp(v, 0.0, static_cast<double>(kMax)));
}

void delay_command(Edit e, int pos, int16 TypeDefaults::*fallback) {
    int v = defaults(e).*fallback;
    if (e.line.has_arg()) {
        auto n = read_int(e.line.arg(1));
        v = n ? sync_chars(*n) : e.hw().at(pos);
    }
    e.hw().set(pos, v);
    e.mark();
}

}  // namespace

void B_command(Edit e) {
    interval_command(e, {img::kBeacon, &TypeDefaults::beacon, 0, Only::kBoth});
}
void CW_command(Edit e) {
    interval_command(e, {img::kMorse, &TypeDefaults::morse, 0, Only::kZuv});
}
void PER_command(Edit e) {
    interval_command(e, {img::kPer, &TypeDefaults::dtime0, 1, Only::kBoth});
}
void POS_command(Edit e) {
    interval_command(e, {img::kPosit, &TypeDefaults::posit, 0, Only::kBoth});
}
void AUTO_command(Edit e) {
    interval_command(e, {img::kAuto, &TypeDefaults::auto1, 0, Only::kJex});
}
void QUIET_command(Edit e) {
    interval_command(e, {img::kQuiet, &TypeDefaults::quiet1, 0, Only::kJex});
}

void TELE_command(Edit e) {
    DeviceConfig& h = e.hw();
    if (!e.line.has_arg()) {
        h.set(img::kTele, defaults(e).tele);
        if (e.jex()) h.set_flag(kFlagTwoChannels, false);
    } else {
        if (e.line.tokens.count >= 3 && e.jex())
            h.set_flag(kFlagTwoChannels, number_or(e, 2, h.analog_channels()) <= 3);
        h.set(img::kTele, std::clamp<int16>(number_or(e, 1, h.telemetry()), 0, kMax));
    }
    e.mark();
}

void TXD_command(Edit e) {
    delay_command(e, img::kTxsync, &TypeDefaults::txsync);
}

void TXDP_command(Edit e) {
    if (!e.jex()) return;
    delay_command(e, img::kTxdp, &TypeDefaults::txdp);
}

void PTT_command(Edit e) {
    DeviceConfig& h = e.hw();
    int16 old = h.ptt_active_low() ? 0 : 1;
    int16 selection = e.line.has_arg() ? number_or(e, 1, old) : 0;
    h.set_flag(kFlagPttLow, selection != 1);
    e.mark();
}

}  // namespace zuv
