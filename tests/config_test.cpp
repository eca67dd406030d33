#include "config/config.h"

#include <gtest/gtest.h>

#include "config/number.h"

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

}  // namespace
}  // namespace zuv
