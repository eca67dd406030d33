// Frames on the wire, the receive ring, and taking replies apart.
#include "link/framing.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "config/config.h"
#include "link/ring.h"

namespace zuv {
namespace {

using Bytes = std::vector<byte>;

// A port that records what is sent and replays bytes as received.
class TapeDriver : public Driver {
  public:
    void open(const platform::LineSettings&) override {}
    void close() override {}
    void write(byte b) override { sent.push_back(b); }
    // The ring holds at most 2047 bytes, so the count fits the signed 16-bit result.
    int16 available() override { return ring.count(); }
    byte read() override { return ring.take(); }
    void discard_input() override { ring.clear(); }
    void drain() override { ++drains; }
    // The result of put is ignored, so bytes past the ring's 2047 would be lost without a word.
    // The longest reply in these tests is 500 bytes.
    void receive_bytes(const Bytes& b) {
        for (byte x : b) ring.put(x);
    }
    Bytes sent;
    Ring ring;
    int drains = 0;
};

// Sends through a fresh driver, so the tape holds this one frame and nothing else. It also holds
// send to exactly one drain per message.
Bytes wire(const Message& m) {
    TapeDriver d;
    send(d, m);
    EXPECT_EQ(d.drains, 1);
    return d.sent;
}

// The checksum brings the sum of the bytes after the first one to zero, modulo 256. For the read
// request 0x04 + 0x52 + 0x45 + 0x41 + 0x44 = 0x120, so 0xE0 follows, then two '*'. The leading
// 0xFF is not counted.
TEST(Framing, EveryFixedMessageOnTheWire) {
    struct Case {
        const char* name;
        const Message& m;
        Bytes frame;
    } cases[] = {
        {"read request", kReadRequest, {0xFF, 0x04, 0x52, 0x45, 0x41, 0x44, 0xE0, 0x2A, 0x2A}},
        {"reset", kResetMessage, {0xFF, 0x00, 0x52, 0x45, 0x53, 0x45, 0x54, 0x7D, 0x2A, 0x2A}},
        {"init", kInitMessage, {0xFF, 0x07, 0x49, 0x4E, 0x49, 0x54, 0xC5, 0x2A, 0x2A}},
        {"blank", kBlankMessage, {0xFF, 0x09, 0x42, 0x4C, 0x41, 0x4E, 0x4B, 0x8F, 0x2A, 0x2A}},
        {"attention",
         kAttentionMessage,
         {0xFF, 0x0F, 0x44, 0x55, 0x4D, 0x4D, 0x59, 0x65, 0x2A, 0x2A}},
        {"beacon request",
         kBeaconRequest,
         {0xFF, 0x05, 0x44, 0x55, 0x4D, 0x4D, 0x59, 0x6F, 0x2A, 0x2A}},
        {"CW ID request",
         kMorseRequest,
         {0xFF, 0x06, 0x44, 0x55, 0x4D, 0x4D, 0x59, 0x20, 0x54, 0x45, 0x58, 0x54, 0x09, 0x2A,
          0x2A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire(c.m), c.frame);
    }
}

// The 0xFF that ends a message is a marker and is not sent; the checksum takes its place. Type 3
// with an empty body sums to 3 and gives 0xFD. In the GPS sentence the '$' is left out of the sum
// but the message's own '*' is in it: the low byte is 0x87, and 0x87 + 0x79 = 0x100.
TEST(Framing, BuiltMessages) {
    struct Case {
        const char* name;
        Bytes message, frame;
    } cases[] = {
        {"empty body, type 0", {0xFF, 0x00, 0xFF}, {0xFF, 0x00, 0x00, 0x2A, 0x2A}},
        {"empty body, type 3", {0xFF, 0x03, 0xFF}, {0xFF, 0x03, 0xFD, 0x2A, 0x2A}},
        {"empty beacon text", {0xFF, 0x02, 0xFF}, {0xFF, 0x02, 0xFE, 0x2A, 0x2A}},
        {"checksum 0xFF goes out whole", {0xFF, 0x01, 0xFF}, {0xFF, 0x01, 0xFF, 0x2A, 0x2A}},
        {"GPS option 2",
         {'$', 'G', 'P', 'R', 'M', 'C', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', ',', '*',
          0xFF},
         {'$', 'G', 'P', 'R', 'M', 'C', ',', ',',  ',', ',', ',',
          ',', ',', ',', ',', ',', ',', '*', 0x79, '*', '*'}},
        {"no end marker: ends at the span", {0xFF, 0x01}, {0xFF, 0x01, 0xFF, 0x2A, 0x2A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame_of(c.message), c.frame);
    }
}

TEST(Framing, DefaultImageMessage) {
    DeviceConfig c;
    load_default(c);
    // Image bytes 0 to 29 go out and the end marker at byte 30 does not. With the checksum and two
    // '*' that makes 33 bytes.
    Bytes expect(kDefaultImage.begin(), kDefaultImage.begin() + 30);
    for (byte b : {0x64, 0x2A, 0x2A}) expect.push_back(b);
    EXPECT_EQ(frame_of(c.image), expect);
    EXPECT_EQ(expect.size(), 33u);
}

TEST(Ring, BoundWrapAndEmpty) {
    Ring r;
    EXPECT_EQ(r.count(), 0);
    // An empty ring gives 0, which looks the same as a received zero byte, so only count can tell
    // the two apart.
    EXPECT_EQ(r.take(), 0);
    // The cast keeps the low eight bits, so the values repeat every 256 bytes; the check on the
    // way out uses the same cast.
    for (int i = 0; i < 2047; ++i) EXPECT_TRUE(r.put(static_cast<byte>(i)));
    EXPECT_EQ(r.count(), 2047);
    EXPECT_FALSE(r.put(0xEE));  // the newest is dropped
    EXPECT_EQ(r.count(), 2047);
    EXPECT_EQ(r.take(), 0);  // the oldest are kept
    EXPECT_EQ(r.take(), 1);
    // wrap: head passes the end while tail has not
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(r.put(static_cast<byte>(0xA0 + i)));
    EXPECT_EQ(r.count(), 2047);
    // Starts at 2 because bytes 0 and 1 are already taken. ASSERT stops at the first mismatch
    // instead of reporting up to 2045 of them.
    for (int i = 2; i < 2047; ++i) ASSERT_EQ(r.take(), static_cast<byte>(i));
    // The two late bytes come out after all the older ones, so order holds across the wrap and the
    // refused 0xEE left no trace.
    EXPECT_EQ(r.take(), 0xA0);
    EXPECT_EQ(r.take(), 0xA1);
    EXPECT_EQ(r.count(), 0);
}

// A configuration reply: 'A' 'P' and image bytes 4 onward.
Bytes reply_of(const DeviceConfig& c, int through) {
    // The reply begins at image byte 2, and through is the last image byte included. A through of
    // 29 gives 28 bytes, and reply index n is image byte n + 2.
    Bytes r(c.image.begin() + 2, c.image.begin() + through + 1);
    return r;
}

struct Parsed {
    DeviceConfig c;
    bool failure = false;
};

// The reply as the port hands it over, taken and parsed as a read takes it.
Parsed parse(const Bytes& reply, DeviceConfig start = {}) {
    TapeDriver d;
    d.receive_bytes(reply);
    Reply r;
    r.take(d);
    Parsed p;
    // The starting record goes in before the parse, so a caller can see whether a failed parse
    // changed it.
    p.c = start;
    // The parser returns true on success; the flag is its opposite.
    p.failure = !parse_config_reply(r.view(), p.c);
    return p;
}

TEST(ParseConfigReply, FailuresLeaveTheRecord) {
    DeviceConfig before;
    load_default(before);
    struct Case {
        const char* name;
        Bytes reply;
        bool short_;  // the start of a reply, worth waiting on
    } cases[] = {{"nothing", {}, true},
                 {"'A' alone", {'A'}, true},
                 {"not 'A'", {'X', 'P', 1, 2}, false},
                 {"'A' then not 'P'", {'A', 'Q'}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = parse(c.reply, before);
        EXPECT_TRUE(p.failure);
        EXPECT_EQ(p.c.image, before.image);
        EXPECT_EQ(p.c.hop_count(), 0);
        // The short test looks at the raw reply and is separate from the failure: each of these
        // replies fails, but only those that could still grow into a good one count as short.
        EXPECT_EQ(config_reply_short(c.reply), c.short_);
    }
}

// A reply that stops short of the continuation byte of its last hop, or holds 0xFF inside
// the image, is not a configuration: the read fails and the record stays.
TEST(ParseConfigReply, IncompleteRepliesFail) {
    DeviceConfig dflt;
    load_default(dflt);
    DeviceConfig path = dflt;
    path.image[29] = 1;  // one hop, whose continuation byte is byte 37
    // A hop takes eight bytes: seven of address at 30 to 36, then its continuation byte at 37,
    // where 0 ends the path. A reply cut at 36 therefore lacks the byte that says whether another
    // hop follows.
    for (int i = 30; i <= 37; ++i) path.image[static_cast<std::size_t>(i)] = i == 37 ? 0 : 'W';
    DeviceConfig ff = dflt;
    // 0xFF is the image's end marker, so it cannot stand for data. Once one has arrived inside the
    // image, more bytes cannot repair the reply, and even the cut version is not short.
    ff.image[img::kSymbol] = 0xFF;
    struct Case {
        const char* name;
        Bytes reply;
        bool failure;
        bool short_;  // more may make it whole
    } cases[] = {
        {"just 'A' 'P'", {'A', 'P'}, true, true},
        {"cut before byte 29", reply_of(dflt, 28), true, true},
        {"through byte 29", reply_of(dflt, 29), false, false},
        {"cut inside the hop", reply_of(path, 36), true, true},
        {"through the hop", reply_of(path, 37), false, false},
        {"0xFF inside the image", reply_of(ff, 29), true, false},
        {"0xFF inside, cut short", reply_of(ff, 25), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig before;
        // A fill unlike the default image makes a partial write by a failed parse show up in the
        // comparison below.
        before.image.fill(0x11);
        Parsed p = parse(c.reply, before);
        EXPECT_EQ(p.failure, c.failure);
        EXPECT_EQ(config_reply_short(c.reply), c.short_);
        if (c.failure) {
            EXPECT_EQ(p.c.image, before.image);
        }
    }
}

// The names the line trace and zuvsim's log give each frame.
TEST(Framing, MessagesByName) {
    struct Case {
        Bytes message;
        const char* name;
    } cases[] = {
        {{0xFF, 0x00, 0xFF}, "reset message"},
        {{0xFF, 0x01, 'A', 'P', 0xFF}, "image message"},
        {{0xFF, 0x02, 'h', 0xFF}, "beacon text message"},
        {{0xFF, 0x03, 'h', 0xFF}, "CW ID text message"},
        {{0xFF, 0x04, 0xFF}, "read request"},
        {{0xFF, 0x05, 0xFF}, "beacon text request"},
        {{0xFF, 0x06, 0xFF}, "CW ID text request"},
        {{0xFF, 0x07, 0xFF}, "init message"},
        {{0xFF, 0x08, 0xFF}, "unknown message"},
        {{0xFF, 0x09, 0xFF}, "blank message"},
        {{0xFF, 0x0F, 0xFF}, "attention message"},
        {{'$', 'G', 'P', '*', 0xFF}, "GPS test sentence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is read from the finished frame, with its checksum and "**" in place, as it
        // would be seen on the line.
        EXPECT_EQ(message_name(frame_of(c.message)), c.name);
    }
}

TEST(ParseConfigReply, DefaultImageAndDerivedValues) {
    DeviceConfig dflt;
    load_default(dflt);
    Parsed p = parse(reply_of(dflt, 29));
    EXPECT_FALSE(p.failure);
    EXPECT_EQ(p.c.device_type(), DeviceType::kJex);
    EXPECT_EQ(p.c.analog_channels(), 5);
    EXPECT_EQ(p.c.hop_count(), 0);
    EXPECT_EQ(p.c.position(), 60);
    // Byte 30 was not part of the reply. With no hops the path ends at byte 29, so the end marker
    // belongs right after it.
    EXPECT_EQ(p.c.image[30], 0xFF);
}

// '/' and '\\' select the two tables, and a digit or capital letter is an overlay, kept as it is.
// Other bytes, such as 'a' or 0xC8, read as '/'.
TEST(ParseConfigReply, SymbolTable) {
    struct Case {
        byte table;
        int hl;
        char after;
    } cases[] = {{'/', 0, '/'}, {'\\', 1, '\\'}, {'A', 2, 'A'}, {'7', 2, '7'},
                 {'a', 0, '/'}, {0xC8, 0, '/'},  {'!', 0, '/'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        DeviceConfig img;
        load_default(img);
        img.image[img::kSymtable] = c.table;
        Parsed p = parse(reply_of(img, 29));
        EXPECT_EQ(static_cast<int>(p.c.symbol_table()), c.hl);
        EXPECT_EQ(p.c.symbol_table_byte(), c.after);
        EXPECT_EQ(p.c.image[img::kSymtable], c.table);  // the image keeps what came
    }
}

TEST(ParseConfigReply, EightHopsOnEachType) {
    for (bool jex : {false, true}) {
        SCOPED_TRACE(jex);
        DeviceConfig img;
        load_default(img);
        img.image[img::kFlags] = jex ? 0x06 : 0x02;
        img.image[img::kFlags + 0] = jex ? 0x0E : 0x02;  // JEX with 2 channels
        img.image[30] = 'X';                             // no end marker inside the path
        // Sets the continuation bytes 29, 37 and so on up to 93, all nonzero, so the path claims
        // to go on past the last hop either type allows.
        for (int k = 0; k <= 8; ++k)
            img.image[static_cast<std::size_t>(29 + 8 * k)] = k < 8 ? 1 : 0x55;
        Parsed p = parse(reply_of(img, 95));
        EXPECT_EQ(p.c.hop_count(), jex ? 7 : 8);
        EXPECT_EQ(p.c.analog_channels(), jex ? 2 : 5);
        // The limit is 7 hops on a JEX and 8 on a ZUV: 29 + 8 * 7 = 85 and 29 + 8 * 8 = 93. The
        // parser must clear the continuation byte there and put the end marker after it, though
        // the reply held nonzero values in both places.
        int last = jex ? 85 : 93;
        EXPECT_EQ(p.c.image[static_cast<std::size_t>(last)], 0);
        EXPECT_EQ(p.c.image[static_cast<std::size_t>(last + 1)], 0xFF);
    }
}

TEST(ParseConfigReply, OversizeReplyKeepsTheFirst195) {
    Bytes reply = {'A', 'P'};
    // The values run from 1 to 200, so the body holds neither a 0 that would end the path nor a
    // 0xFF that would fail the parse.
    for (int i = 0; i < 400; ++i) reply.push_back(static_cast<byte>(i % 200 + 1));
    TapeDriver d;
    d.receive_bytes(reply);
    Reply r;
    r.take(d);
    Parsed p;
    EXPECT_TRUE(parse_config_reply(r.view(), p.c));
    EXPECT_EQ(d.ring.count(), 0);  // the rest is taken and dropped
    // Body byte i lands in image byte i + 4, so byte 198 holds i = 194, whose value is 195. That
    // is the last one kept.
    EXPECT_EQ(p.c.image[198], 195);
    EXPECT_EQ(p.c.hop_count(), 7);  // flag byte 7 says JEX; every continuation byte is set
}

// The last byte of a reply is not text and is dropped whatever it is, so a single byte leaves
// nothing.
TEST(TextOfReply, TextReplies) {
    struct Case {
        const char* name;
        Bytes reply;
        std::string text;
    } cases[] = {
        {"four bytes give three", {'a', 'b', 'c', 0x00}, "abc"},
        {"one byte gives none", {'x'}, ""},
        {"no reply gives none", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapeDriver d;
        d.receive_bytes(c.reply);
        std::array<char, kTextSize> buf;
        // The filler is not zero, so the string ends in the right place only if text_of_reply
        // writes the terminator itself, even when no reply came.
        buf.fill('#');
        Reply r;
        r.take(d);
        text_of_reply(r.view(), buf);
        EXPECT_EQ(std::string(buf.data()), c.text);
    }
}

TEST(TextOfReply, LongReplyStaysInsideTheBuffer) {
    TapeDriver d;
    d.receive_bytes(Bytes(500, 'z'));
    std::array<char, kTextSize> buf{};
    Reply r;
    r.take(d);
    text_of_reply(r.view(), buf);
    // Dropping the last byte alone would leave 499 characters; the text stops at 199. The port is
    // still emptied, so no leftovers run into the next reply.
    EXPECT_EQ(std::string(buf.data()), std::string(199, 'z'));
    EXPECT_EQ(d.ring.count(), 0);
}

}  // namespace
}  // namespace zuv
