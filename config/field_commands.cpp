// MYC, VIA, MYS and STR: the character fields of the image.
#include <algorithm>
#include <cstring>

#include "config/edit.h"
#include "config/number.h"
#include "config/settings.h"
#include "platform/ascii.h"

namespace zuv {

void read_call_sign(const char* token, byte* entry) {
    int copied = 0;
    while (copied < img::kCallLen && token[copied] != '\0' && token[copied] != '-') {
        entry[copied] = image_safe(token[copied]);
        ++copied;
    }
    int16 ssid = 0;
    if (token[copied] == '-')
        ssid = std::clamp<int16>(read_int(token + copied + 1).value_or(0), 0, 15);
    entry[img::kSsid] = static_cast<byte>(ssid);
    for (int i = copied; i < img::kCallLen; ++i) entry[i] = ' ';
}

void MYC_command(Edit e) {
    e.mark();
    byte* own = &e.hw().image[img::entry(0)];
    if (!e.line.has_arg()) {
        std::memcpy(own, "NOCALL", img::kCallLen);
        own[img::kSsid] = 0;
        return;
    }
    upcase(e.line.arg(1));
    read_call_sign(e.line.arg(1), own);
}

namespace {

bool starts_hop(const char* token) {
    char c = token[0];
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void VIA_command(Edit e) {
    auto& m = e.hw().image;
    if (!e.line.has_arg()) {
        m[img::kPathCont] = 0;
        m[img::end_marker(0)] = kMarker;
        e.mark();
        return;
    }
    const int16 limit = e.jex() ? img::kMaxHopsJex : img::kMaxHopsZuv;
    int16 n = 0;
    for (int k = 1; k < e.line.tokens.count; ++k) {
        char* token = e.line.arg(k);
        upcase(token);
        if (!starts_hop(token)) continue;
        if (++n > limit) break;
        m[static_cast<std::size_t>(img::entry(n - 1) + img::kCont)] = 1;
        m[static_cast<std::size_t>(img::entry(n) + img::kSsid)] = 0;
        m[static_cast<std::size_t>(img::entry(n) + img::kCont)] = 0;
        m[static_cast<std::size_t>(img::end_marker(n))] = kMarker;
        if (n > 3) m[img::kPathCont] = 3;
        read_call_sign(token, &m[static_cast<std::size_t>(img::entry(n))]);
    }
    // With no token that can be a hop, the path stays as it was.
    e.mark();
}

void MYS_command(Edit e) {
    DeviceConfig& h = e.hw();
    char symbol = '/', table = '/';
    if (e.line.has_arg()) {
        const char* token = e.line.arg(1);
        symbol = static_cast<char>(image_safe(token[0]));
        // The reader's rule: a table the device does not take becomes '/' now, not at the
        // next read.
        table = settled_table(platform::upper(token[1]));
    }
    h.set(img::kSymbol, static_cast<byte>(symbol));
    h.set(img::kSymtable, static_cast<byte>(table));
    e.mark();
}

void STR_command(Edit e) {
    if (e.jex()) return;
    e.mark();
    byte* filter = &e.hw().image[img::kFilter];
    if (!e.line.has_arg()) {
        apply_preset(e.hw(), *find_setting(kCmdSTR), e.st.type);
        return;
    }
    char* token = e.line.arg(1);
    upcase(token);
    int i = 0;
    for (; i < img::kFilterLen && token[i] != '\0'; ++i) filter[i] = image_safe(token[i]);
    for (; i < img::kFilterLen; ++i) filter[i] = '?';
}

}  // namespace zuv
