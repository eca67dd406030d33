// B, CW, PER, POS, AUTO, QUIET, TELE, TXD, TXDP and PTT.
#include <algorithm>
#include <cmath>

#include "config/edit.h"
#include "config/number.h"
#include "config/settings.h"

namespace zuv {
namespace {

constexpr int16 kMax = 254;  // no numeric byte may be 0xFF

// The row of the command being run.
const Setting& row(const Edit& e) {
    return *find_setting(e.line.command);
}

// What the command being run takes with no argument on the device type.
int16 preset(const Edit& e) {
    return preset_of(row(e), e.st.type);
}

// The value of argument k, or the old value when the token holds no number.
int16 number_or(const Edit& e, int k, int old) {
    return read_int(e.line.arg(k)).value_or(static_cast<int16>(old));
}

// An interval in the row's byte, from low to 254.
void interval_command(Edit e, int16 low) {
    if (!includes(row(e).runs_on, e.st.type)) return;
    const int pos = row(e).owns.first;
    int16 v = e.line.has_arg() ? number_or(e, 1, e.hw().at(pos)) : preset(e);
    v = std::clamp<int16>(v, low, kMax);
    if (pos == img::kPosit && e.jex() && v == 0) v = 1;
    e.hw().set(pos, v);
    e.mark();
}

// A delay in units of 10 ms to sync characters of 20/3 ms, rounded up.
int16 sync_chars(int16 tens_of_ms) {
    double v = std::ceil(static_cast<double>(tens_of_ms) * kSyncPerTenMs);
    return static_cast<int16>(std::clamp(v, 0.0, static_cast<double>(kMax)));
}

void delay_command(Edit e) {
    const int pos = row(e).owns.first;
    int v = preset(e);
    if (e.line.has_arg()) {
        auto n = read_int(e.line.arg(1));
        v = n ? sync_chars(*n) : e.hw().at(pos);
    }
    e.hw().set(pos, v);
    e.mark();
}

}  // namespace

void B_command(Edit e) {
    interval_command(e, 0);
}
void CW_command(Edit e) {
    interval_command(e, 0);
}
void PER_command(Edit e) {
    interval_command(e, 1);
}
void POS_command(Edit e) {
    interval_command(e, 0);
}
void AUTO_command(Edit e) {
    interval_command(e, 0);
}
void QUIET_command(Edit e) {
    interval_command(e, 0);
}

void TELE_command(Edit e) {
    DeviceConfig& h = e.hw();
    if (!e.line.has_arg()) {
        h.set(img::kTele, preset(e));
        if (e.jex()) h.set_flag(kFlagTwoChannels, false);
    } else {
        if (e.line.tokens.count >= 3 && e.jex())
            h.set_flag(kFlagTwoChannels, number_or(e, 2, h.analog_channels()) <= 3);
        h.set(img::kTele, std::clamp<int16>(number_or(e, 1, h.telemetry()), 0, kMax));
    }
    e.mark();
}

void TXD_command(Edit e) {
    delay_command(e);
}

void TXDP_command(Edit e) {
    if (!e.jex()) return;
    delay_command(e);
}

void PTT_command(Edit e) {
    DeviceConfig& h = e.hw();
    int16 old = h.ptt_active_low() ? 0 : 1;
    int16 selection = e.line.has_arg() ? number_or(e, 1, old) : 0;
    h.set_flag(kFlagPttLow, selection != 1);
    e.mark();
}

}  // namespace zuv
