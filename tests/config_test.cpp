/*
 * Checks the in-memory configuration image from the byte level upwards, with no device attached.
 * Tests that need a full image start from load_default and then overwrite single bytes through the
 * img offsets, so each expected value can be traced to the bytes just written. The parsing tests
 * stand apart from the image and run tables of inputs through the number and upper-case helpers.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include "config/number.h"
#include "config/path.h"
#include "platform/ascii.h"

namespace zuv {
namespace {

TEST(DefaultLoad, UnpacksTheDefaultImage) {
    DeviceConfig c;
    c.image.fill(0xAA);  // what the image held before, behind the new end marker
    load_default(c);
    EXPECT_EQ(c.auto_interval(), 4);
    EXPECT_EQ(c.quiet_time(), 2);
    EXPECT_EQ(c.tx_delay(), 32);
    EXPECT_EQ(c.period(), 1);
    EXPECT_EQ(c.flags(), 6);
    EXPECT_EQ(c.beacon(), 0);
    EXPECT_EQ(c.cw_id(), 0);
    EXPECT_EQ(c.telemetry(), 2);
    EXPECT_EQ(c.position(), 60);
    EXPECT_EQ(c.ptt_release_delay(), 15);
    EXPECT_EQ(c.symbol(), '/');
    EXPECT_EQ(c.symbol_table_byte(), '/');
    for (int i = 0; i < 30; ++i) EXPECT_EQ(c.image[i], kDefaultImage[i]) << i;
    // The marker directly follows the 30 default bytes, and index 31 still holds the fill, which
    // shows that loading leaves the byte after the marker alone.
    EXPECT_EQ(c.image[30], 0xFF);
    EXPECT_EQ(c.image[31], 0xAA);
    EXPECT_TRUE(c.flags() & kFlagJex);
}

TEST(Accessors, ImageBytesAreUnsigned) {
    DeviceConfig c;
    c.image[img::kBeacon] = 200;
    c.image[img::kFlags] = 0xF6;
    c.image[img::kSymbol] = 0xC8;
    EXPECT_EQ(c.beacon(), 200);
    EXPECT_EQ(c.flags(), 0xF6);
    // Where plain char is signed, 0xC8 held in a char compares as -56, so it is cast back to a
    // byte before the comparison.
    EXPECT_EQ(static_cast<byte>(c.symbol()), 0xC8);
}

// A table byte the device does not take reads as the primary table; the image keeps it.
TEST(Accessors, ATableByteNoTableNamesIsThePrimary) {
    DeviceConfig c;
    for (char t : {'a', '#', '\x7F'}) {
        c.image[img::kSymtable] = static_cast<byte>(t);
        EXPECT_EQ(c.symbol_table(), SymbolTable::kPrimary) << t;
        EXPECT_EQ(c.symbol_table_byte(), '/') << t;
        EXPECT_EQ(c.image[img::kSymtable], static_cast<byte>(t));
    }
    c.image[img::kSymtable] = '7';
    EXPECT_EQ(c.symbol_table(), SymbolTable::kOverlay);
    c.image[img::kSymtable] = '\\';
    EXPECT_EQ(c.symbol_table(), SymbolTable::kAlternate);
}

// Values out of range stop at the nearest int16 bound instead of wrapping: 99999 gives 32767,
// where plain truncation would give -31073.
TEST(ReadInt, LikeScanfIntoSixteenBits) {
    struct Case {
        const char* text;
        std::optional<int16> value;
    } cases[] = {
        {"30", 30},       {" 30", 30},         {"-5", -5},         {"+7", 7},
        {"12abc", 12},    {"x", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
        {"99999", 32767}, {"-99999", -32768},  {"32767", 32767},   {"-32768", -32768},
        {"0009", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_int(c.text), c.value);
    }
}

TEST(ReadDecimal, WhereTheDigitsEndAndTheLimit) {
    struct Case {
        const char* text;
        long limit;
        std::optional<long> value;
        std::size_t end;
    } cases[] = {
        // the end is just past the last digit, white space and sign included before it
        {"12", 100, 12, 2},
        {"  -7x", 100, -7, 4},
        {"+0", 100, 0, 2},
        // no digit after the sign: nothing read
        {"-", 100, std::nullopt, 0},
        {" x", 100, std::nullopt, 0},
        // digits once the magnitude has reached the limit are passed over uncounted
        {"1234567", 100, 123, 7},
        {"99", 100, 99, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = platform::read_decimal(c.text, c.limit);
        ASSERT_EQ(d.has_value(), c.value.has_value());
        // With nothing read there is no end to compare, so the end given in those rows is not
        // checked.
        if (!d) continue;
        EXPECT_EQ(d->value, *c.value);
        EXPECT_EQ(d->end, c.end);
    }
}

TEST(UpperCase, AToZAndNothingElse) {
    // The z ends the hex escape because it is not a hex digit. The byte 0xE4 has to come through
    // unchanged while the z after it is raised.
    EXPECT_EQ(platform::upper(std::string("wide2-1 \xe4z")), "WIDE2-1 \xe4Z");
}

TEST(CallSign, EndsAtTheFirstBlankOrTheLastNonBlank) {
    DeviceConfig c;
    load_default(c);
    std::size_t base = img::entry(0);
    for (std::size_t i = 0; i < img::kCallLen; ++i) c.image[base + i] = "AB CD "[i];
    // An SSID of 0 adds no suffix, so both results are the bare call; 12 further down adds "-12".
    c.image[base + img::kSsid] = 0;
    EXPECT_EQ(call_sign(c, 0, CallEnd::kFirstBlank), "AB");
    EXPECT_EQ(call_sign(c, 0, CallEnd::kLastNonBlank), "AB CD");
    c.image[base + img::kSsid] = 12;
    EXPECT_EQ(call_sign(c, 0, CallEnd::kFirstBlank), "AB-12");
}

TEST(HopCount, UpToTheHopThatEndsIt) {
    DeviceConfig c;
    load_default(c);
    c.image[img::kPathCont] = 0;
    EXPECT_EQ(c.hop_count(), 0);
    c.image[img::kPathCont] = 1;
    // Hops 1 and 2 say that another follows and hop 3 does not, so the count stops at 3 although
    // later hops are marked as continuing.
    for (int k = 1; k <= img::kMaxHopsZuv; ++k)
        c.image[static_cast<std::size_t>(img::entry(k) + img::kCont)] = k == 3 ? 0 : 1;
    EXPECT_EQ(c.hop_count(), 3);
    // Shortening the path has to move both the count and the end marker to hop 2.
    settle_path(c, 2);
    EXPECT_EQ(c.hop_count(), 2);
    EXPECT_EQ(c.image[static_cast<std::size_t>(img::end_marker(2))], kMarker);
}

}  // namespace
}  // namespace zuv
