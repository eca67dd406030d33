#include "config/config.h"

#include <gtest/gtest.h>

#include "config/number.h"
#include "config/path.h"
#include "platform/ascii.h"

namespace zuv {
namespace {

TEST(DefaultLoad, UnpacksTheDefaultImage) {
    config c;
    c.cmsg.fill(0xAA);  // what the image held before, behind the new end marker
    load_default(c);
    EXPECT_EQ(c.auto1, 4);
    EXPECT_EQ(c.quiet1, 2);
    EXPECT_EQ(c.txsync, 32);
    EXPECT_EQ(c.dtime0, 1);
    EXPECT_EQ(c.flag1, 6);
    EXPECT_EQ(c.beacon, 0);
    EXPECT_EQ(c.morse, 0);
    EXPECT_EQ(c.tele, 2);
    EXPECT_EQ(c.posit, 60);
    EXPECT_EQ(c.txdp, 15);
    EXPECT_EQ(c.symbol, '/');
    EXPECT_EQ(c.symtable, '/');
    for (int i = 0; i < 30; ++i) EXPECT_EQ(c.cmsg[i], cfg[i]) << i;
    EXPECT_EQ(c.cmsg[30], 0xFF);
    EXPECT_EQ(c.cmsg[31], 0xAA);
    EXPECT_TRUE(c.flag1 & kFlagJex);
}

TEST(SimplyParse, ImageBytesAreUnsigned) {
    config c;
    c.cmsg[img::kBeacon] = 200;
    c.cmsg[img::kFlags] = 0xF6;
    c.cmsg[img::kSymtable] = 0xC8;
    simply_parse(&c);
    EXPECT_EQ(c.beacon, 200);
    EXPECT_EQ(c.flag1, 0xF6);
    EXPECT_EQ(static_cast<byte>(c.symtable), 0xC8);
}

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
        if (!d) continue;
        EXPECT_EQ(d->value, *c.value);
        EXPECT_EQ(d->end, c.end);
    }
}

TEST(UpperCase, AToZAndNothingElse) {
    EXPECT_EQ(platform::upper(std::string("wide2-1 \xe4z")), "WIDE2-1 \xe4Z");
}

TEST(CallSign, EndsAtTheFirstBlankOrTheLastNonBlank) {
    config c;
    load_default(c);
    std::size_t base = img::entry(0);
    for (std::size_t i = 0; i < img::kCallLen; ++i) c.cmsg[base + i] = "AB CD "[i];
    c.cmsg[base + img::kSsid] = 0;
    EXPECT_EQ(call_sign(c, 0, CallEnd::kFirstBlank), "AB");
    EXPECT_EQ(call_sign(c, 0, CallEnd::kLastNonBlank), "AB CD");
    c.cmsg[base + img::kSsid] = 12;
    EXPECT_EQ(call_sign(c, 0, CallEnd::kFirstBlank), "AB-12");
}

TEST(PathLength, UpToTheHopThatEndsIt) {
    config c;
    load_default(c);
    c.cmsg[img::kPathCont] = 0;
    EXPECT_EQ(path_length(c, img::kMaxHopsZuv), 0);
    c.cmsg[img::kPathCont] = 1;
    for (int k = 1; k <= img::kMaxHopsZuv; ++k)
        c.cmsg[static_cast<std::size_t>(img::entry(k) + img::kCont)] = k == 3 ? 0 : 1;
    EXPECT_EQ(path_length(c, img::kMaxHopsZuv), 3);
    EXPECT_EQ(path_length(c, 2), 2);
}

}  // namespace
}  // namespace zuv
