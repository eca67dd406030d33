/*
 * Counts and settles the path chained through the continuation bytes of the image's address
 * entries, and loads the built-in image.
 */
#include "config/config.h"

namespace zuv {

const std::array<byte, 80> kDefaultImage = {
    0xFF, 0x01, 0x41, 0x50, 0x04, 0x02, 0x20, 0x01, 0x06, 0x00, 0x00, 0x02, 0x3C, 0x00, 0x0F, 0x47,
    0x50, 0x52, 0x4D, 0x43, 0x2F, 0x2F, 0x4E, 0x4F, 0x43, 0x41, 0x4C, 0x4C, 0x00, 0x00, 0xFF};

namespace {

int cont_byte(int entry) {
    return img::entry(entry) + img::kCont;
}

}  // namespace

int DeviceConfig::hop_count() const {
    if (at(img::kPathCont) == 0) return 0;
    int k = 1;
    while (k < img::kMaxHopsZuv && at(cont_byte(k)) != 0) ++k;
    return k;
}

int max_hops(DeviceType type) {
    return type == DeviceType::kJex ? img::kMaxHopsJex : img::kMaxHopsZuv;
}

void settle_path(DeviceConfig& c, int max) {
    // Counting starts at entry 0, whose continuation byte announces hop 1, so the index of the
    // first zero is the number of hops.
    int hops = 0;
    while (hops < img::kMaxHopsZuv && c.at(cont_byte(hops)) != 0) ++hops;
    if (hops > max) hops = max;
    for (int k = 1; k < hops; ++k) c.set(cont_byte(k), 1);
    // With two hops bytes 29 and 37 become 1, byte 45 becomes 0 and the marker goes to byte 46;
    // with five hops byte 29 is 3.
    c.set(img::kPathCont, hops == 0 ? 0 : hops <= 3 ? 1 : 3);
    c.set(cont_byte(hops), 0);
    c.image[static_cast<std::size_t>(img::end_marker(hops))] = kMarker;
}

void load_default(DeviceConfig& c) {
    c.image[0] = kMarker;
    // Byte 0 is itself a marker and would end the copy at once.
    std::size_t i = 1;
    while (i < kDefaultImage.size() && kDefaultImage[i] != kMarker) {
        c.image[i] = kDefaultImage[i];
        ++i;
    }
    c.image[i] = kMarker;
}

}  // namespace zuv
