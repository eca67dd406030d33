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
    void AsynchInit(byte) override {}
    void AsynchStop() override {}
    void AsynchOut(byte b) override { sent.push_back(b); }
    int16 AsynchInStat() override { return ring.count(); }
    byte AsynchIn() override { return ring.take(); }
    void EmptyBuffer() override { ring.clear(); }
    void AsynchDrain() override { ++drains; }
    void receive_bytes(const Bytes& b) {
        for (byte x : b) ring.put(x);
    }
    Bytes sent;
    Ring ring;
    int drains = 0;
};

Bytes wire(const Message& m) {
    TapeDriver d;
    send(d, m);
    EXPECT_EQ(d.drains, 1);
    return d.sent;
}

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
    config c;
    load_default(c);
    Bytes expect(cfg.begin(), cfg.begin() + 30);
    for (byte b : {0x64, 0x2A, 0x2A}) expect.push_back(b);
    EXPECT_EQ(frame_of(c.cmsg), expect);
    EXPECT_EQ(expect.size(), 33u);
}

TEST(Driver, SettingsByte) {
    struct Case {
        byte settings;
        int baud;
        char parity;
        int stop, bits;
    } cases[] = {{0xC3, 4800, 'N', 1, 8},
                 {0xE3, 9600, 'N', 1, 8},
                 {0x1A, 110, 'E', 1, 7},
                 {0x4F, 300, 'O', 2, 8},
                 {0xD3, 4800, 'N', 1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        auto s = decode_settings(c.settings);
        EXPECT_EQ(s.baud, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.stop_bits, c.stop);
        EXPECT_EQ(s.data_bits, c.bits);
    }
    EXPECT_EQ(decode_settings(0xC3).bits_per_char(), 10);
}

TEST(Ring, BoundWrapAndEmpty) {
    Ring r;
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(r.take(), 0);
    for (int i = 0; i < 2047; ++i) EXPECT_TRUE(r.put(static_cast<byte>(i)));
    EXPECT_EQ(r.count(), 2047);
    EXPECT_FALSE(r.put(0xEE));  // the newest is dropped
    EXPECT_EQ(r.count(), 2047);
    EXPECT_EQ(r.take(), 0);  // the oldest are kept
    EXPECT_EQ(r.take(), 1);
    // wrap: head passes the end while tail has not
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(r.put(static_cast<byte>(0xA0 + i)));
    EXPECT_EQ(r.count(), 2047);
    for (int i = 2; i < 2047; ++i) ASSERT_EQ(r.take(), static_cast<byte>(i));
    EXPECT_EQ(r.take(), 0xA0);
    EXPECT_EQ(r.take(), 0xA1);
    EXPECT_EQ(r.count(), 0);
}

// A configuration reply: 'A' 'P' and image bytes 4 onward.
Bytes reply_of(const config& c, int through) {
    Bytes r(c.cmsg.begin() + 2, c.cmsg.begin() + through + 1);
    return r;
}

struct Parsed {
    config c;
    ConfigState st;
    int16 failure = 0;
};

Parsed parse(const Bytes& reply, config start = {}) {
    TapeDriver d;
    d.receive_bytes(reply);
    Parsed p;
    p.c = start;
    receive_and_parse(d, &p.c, p.st, p.failure);
    return p;
}

TEST(ReceiveAndParse, FailuresLeaveTheRecord) {
    config before;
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
        EXPECT_EQ(p.failure, 1);
        EXPECT_EQ(p.c.cmsg, before.cmsg);
        EXPECT_EQ(p.st.num_hops, 0);
        EXPECT_EQ(config_reply_short(c.reply), c.short_);
    }
}

// A reply that stops short of the continuation byte of its last hop, or holds 0xFF inside
// the image, is not a configuration: the read fails and the record stays.
TEST(ReceiveAndParse, IncompleteRepliesFail) {
    config dflt;
    load_default(dflt);
    config path = dflt;
    path.cmsg[29] = 1;  // one hop, whose continuation byte is byte 37
    for (int i = 30; i <= 37; ++i) path.cmsg[static_cast<std::size_t>(i)] = i == 37 ? 0 : 'W';
    config ff = dflt;
    ff.cmsg[img::kSymbol] = 0xFF;
    struct Case {
        const char* name;
        Bytes reply;
        int16 failure;
        bool short_;  // more may make it whole
    } cases[] = {
        {"just 'A' 'P'", {'A', 'P'}, 1, true},
        {"cut before byte 29", reply_of(dflt, 28), 1, true},
        {"through byte 29", reply_of(dflt, 29), 0, false},
        {"cut inside the hop", reply_of(path, 36), 1, true},
        {"through the hop", reply_of(path, 37), 0, false},
        {"0xFF inside the image", reply_of(ff, 29), 1, false},
        {"0xFF inside, cut short", reply_of(ff, 25), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config before;
        before.cmsg.fill(0x11);
        Parsed p = parse(c.reply, before);
        EXPECT_EQ(p.failure, c.failure);
        EXPECT_EQ(config_reply_short(c.reply), c.short_);
        if (c.failure) {
            EXPECT_EQ(p.c.cmsg, before.cmsg);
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
        EXPECT_EQ(message_name(frame_of(c.message)), c.name);
    }
}

TEST(ReceiveAndParse, DefaultImageAndDerivedValues) {
    config dflt;
    load_default(dflt);
    Parsed p = parse(reply_of(dflt, 29));
    EXPECT_EQ(p.failure, 0);
    EXPECT_EQ(p.st.zuv_or_jex, 1);
    EXPECT_EQ(p.st.ad25, 5);
    EXPECT_EQ(p.st.num_hops, 0);
    EXPECT_EQ(p.c.posit, 60);
    EXPECT_EQ(p.c.cmsg[30], 0xFF);
}

TEST(ReceiveAndParse, SymbolTable) {
    struct Case {
        byte table;
        int hl;
        char after;
    } cases[] = {{'/', 0, '/'}, {'\\', 1, '\\'}, {'A', 2, 'A'}, {'7', 2, '7'},
                 {'a', 0, '/'}, {0xC8, 0, '/'},  {'!', 0, '/'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        config img;
        load_default(img);
        img.cmsg[img::kSymtable] = c.table;
        Parsed p = parse(reply_of(img, 29));
        EXPECT_EQ(p.st.symHL, c.hl);
        EXPECT_EQ(p.c.symtable, c.after);
        EXPECT_EQ(p.c.cmsg[img::kSymtable], c.table);  // the image keeps what came
    }
}

TEST(ReceiveAndParse, EightHopsOnEachType) {
    for (bool jex : {false, true}) {
        SCOPED_TRACE(jex);
        config img;
        load_default(img);
        img.cmsg[img::kFlags] = jex ? 0x06 : 0x02;
        img.cmsg[img::kFlags + 0] = jex ? 0x0E : 0x02;  // JEX with 2 channels
        img.cmsg[30] = 'X';                             // no end marker inside the path
        for (int k = 0; k <= 8; ++k)
            img.cmsg[static_cast<std::size_t>(29 + 8 * k)] = k < 8 ? 1 : 0x55;
        Parsed p = parse(reply_of(img, 95));
        EXPECT_EQ(p.st.num_hops, jex ? 7 : 8);
        EXPECT_EQ(p.st.ad25, jex ? 2 : 5);
        int last = jex ? 85 : 93;
        EXPECT_EQ(p.c.cmsg[static_cast<std::size_t>(last)], 0);
        EXPECT_EQ(p.c.cmsg[static_cast<std::size_t>(last + 1)], 0xFF);
    }
}

TEST(ReceiveAndParse, OversizeReplyKeepsTheFirst195) {
    Bytes reply = {'A', 'P'};
    for (int i = 0; i < 400; ++i) reply.push_back(static_cast<byte>(i % 200 + 1));
    TapeDriver d;
    d.receive_bytes(reply);
    Parsed p;
    receive_and_parse(d, &p.c, p.st, p.failure);
    EXPECT_EQ(p.failure, 0);
    EXPECT_EQ(d.ring.count(), 0);  // the rest is taken and dropped
    EXPECT_EQ(p.c.cmsg[198], 195);
    EXPECT_EQ(p.st.num_hops, 7);  // flag byte 7 says JEX; every continuation byte is set
}

TEST(Receive, TextReplies) {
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
        buf.fill('#');
        receive(d, buf);
        EXPECT_EQ(std::string(buf.data()), c.text);
    }
}

TEST(Receive, LongReplyStaysInsideTheBuffer) {
    TapeDriver d;
    d.receive_bytes(Bytes(500, 'z'));
    std::array<char, kTextSize> buf{};
    receive(d, buf);
    EXPECT_EQ(std::string(buf.data()), std::string(199, 'z'));
    EXPECT_EQ(d.ring.count(), 0);
}

}  // namespace
}  // namespace zuv
