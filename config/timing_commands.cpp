// B, CW, PER, POS, AUTO, QUIET, TELE, TXD, TXDP and PTT.
#include <algorithm>
#include <cmath>
#include <string>

#include "config/edit.h"
#include "config/number.h"
#include "config/settings.h"

namespace zuv {
namespace {

using Why = EditOutcome::Why;

constexpr int16 kMax = 254;  // no numeric byte may be 0xFF

// The row of the command being run.
const Setting& row(const Edit& e) {
    return *find_setting(e.line.command);
}

// What the command being run takes with no argument on the device type.
int16 preset(const Edit& e) {
    return preset_of(row(e), e.st.type);
}

// Values after the first `taken` arguments are dropped.
void drop_extra(Edit& e, int taken) {
    if (e.line.tokens.count > taken + 1) e.clamped(Why::kExtraValues);
}

// The number argument k gives, or nullopt when it holds none; a token with more than the
// number in it is clamped to the number.
std::optional<int16> number_at(Edit& e, int k) {
    const char* token = e.line.arg(k);
    auto n = read_int(token);
    if (n && !whole_number(token)) e.clamped(Why::kNotWholeNumber, std::to_string(*n));
    return n;
}

// v within low to high, and the outcome told of a value beyond.
int16 within(Edit& e, int v, int low, int high) {
    if (v > high) e.clamped(Why::kLargest, std::to_string(high));
    if (v < low) e.clamped(Why::kSmallest, std::to_string(low));
    return static_cast<int16>(std::clamp(v, low, high));
}

// An interval in the row's byte, from low to 254.
void interval_command(Edit e, int16 low) {
    if (!includes(row(e).runs_on, e.st.type)) return e.ignored(Why::kOtherType);
    const int pos = row(e).owns.from;
    int16 v = preset(e);
    if (!e.line.has_arg()) {
        e.defaulted();
    } else if (auto n = number_at(e, 1)) {
        v = *n;
    } else {
        v = static_cast<int16>(e.hw().at(pos));
        e.ignored(Why::kNoNumber);
    }
    // The JEX encoder reports its position at least once a period.
    if (pos == img::kPosit && e.jex()) low = 1;
    v = within(e, v, low, kMax);
    drop_extra(e, 1);
    e.hw().set(pos, v);
    e.mark();
}

// A delay in units of 10 ms to sync characters of 20/3 ms, rounded up.
double sync_chars(int16 tens_of_ms) {
    return std::ceil(static_cast<double>(tens_of_ms) * kSyncPerTenMs);
}

// The largest delay in units whose sync characters fit a byte.
constexpr int16 kMaxDelayUnits = 169;

void delay_command(Edit e) {
    const int pos = row(e).owns.from;
    int v = preset(e);
    if (!e.line.has_arg()) {
        e.defaulted();
    } else if (auto n = number_at(e, 1)) {
        double sync = sync_chars(*n);
        if (sync > kMax) e.clamped(Why::kLargest, std::to_string(kMaxDelayUnits));
        if (sync < 0) e.clamped(Why::kSmallest, "0");
        v = static_cast<int>(std::clamp(sync, 0.0, static_cast<double>(kMax)));
    } else {
        v = e.hw().at(pos);
        e.ignored(Why::kNoNumber);
    }
    drop_extra(e, 1);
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

namespace {

// The JEX encoder's channels, 2 for a count up to 3 and 5 above it; the old count where the
// argument holds no number.
bool two_channels(Edit& e) {
    auto n = number_at(e, 2);
    if (!n) {
        e.clamped(Why::kNoNumber);
        return e.hw().analog_channels() == 2;
    }
    bool two = *n <= 3;
    if (*n != 2 && *n != 5) e.clamped(Why::kChannels, two ? "2" : "5");
    return two;
}

}  // namespace

void TELE_command(Edit e) {
    DeviceConfig& h = e.hw();
    if (!e.line.has_arg()) {
        e.defaulted();
        h.set(img::kTele, preset(e));
        if (e.jex()) h.set_flag(kFlagTwoChannels, false);
    } else {
        // Only the JEX encoder takes a channel count.
        bool channels = e.line.tokens.count >= 3 && e.jex();
        auto n = number_at(e, 1);
        if (!n && channels)
            e.clamped(Why::kNoNumber);
        else if (!n)
            e.ignored(Why::kNoNumber);
        h.set(img::kTele, within(e, n.value_or(static_cast<int16>(h.telemetry())), 0, kMax));
        if (channels) h.set_flag(kFlagTwoChannels, two_channels(e));
        drop_extra(e, e.jex() ? 2 : 1);
    }
    e.mark();
}

void TXD_command(Edit e) {
    delay_command(e);
}

void TXDP_command(Edit e) {
    if (!e.jex()) return e.ignored(Why::kOtherType);
    delay_command(e);
}

void PTT_command(Edit e) {
    DeviceConfig& h = e.hw();
    int16 selection = 0;
    if (!e.line.has_arg()) {
        e.defaulted();
    } else if (auto n = number_at(e, 1)) {
        selection = *n;
        if (selection != 0 && selection != 1) e.clamped(Why::kPttSelection, "0");
    } else {
        selection = h.ptt_active_low() ? 0 : 1;
        e.ignored(Why::kNoNumber);
    }
    drop_extra(e, 1);
    h.set_flag(kFlagPttLow, selection != 1);
    e.mark();
}

}  // namespace zuv
