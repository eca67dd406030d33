// The monitor's lines: stamps, NMEA checksums, hex for what is not text, and lines cut
// across reads; its options.
#include "cli/monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace zuv {
namespace {

// Feeds fixed bytes and clock values to the monitor's functions and compares whole output strings,
// so no serial port or real clock takes part. bytes_of turns text cases into the byte vectors that
// shown_line and MonitorLines::feed take. The line tests settle how one line is rendered, then how
// MonitorLines gathers lines over several feed calls and gives up an unfinished one on flush. The
// option tests pass argument lists to parse_options, and the monitor's error-free results go on to
// single_port.
std::vector<byte> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Monitor, UtcStamp) {
    // The argument counts milliseconds since 1970 in UTC; the last two values below are 1 ms apart
    // and carry from the leap day into March.
    EXPECT_EQ(utc_stamp(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(utc_stamp(1798051201123), "2026-12-23T18:40:01.123Z");
    EXPECT_EQ(utc_stamp(1709251199999), "2024-02-29T23:59:59.999Z");  // leap day, last ms
    EXPECT_EQ(utc_stamp(1709251200000), "2024-03-01T00:00:00.000Z");
}

TEST(Monitor, ShownLine) {
    // The checksum is the XOR of the characters between $ and *, as two hex digits: GPRMC,123519,A
    // gives 07, which is what the *ZZ case is told to expect.
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
    // One byte outside printable ASCII turns the whole line into hex, though a tab does not. The
    // explicit length 3 keeps the zero byte from ending the string early.
    struct Case {
        std::string in, out;
    } cases[] = {
        {rmc + "*6A", rmc + "*6A"},
        {rmc + "*6a", rmc + "*6a"},  // hex digits in either case
        {rmc + "*6B", rmc + "*6B [bad checksum, expected 6A]"},
        {rmc + "*A6", rmc + "*A6 [bad checksum, expected 6A]"},
        {"$GPRMC,123519,A*ZZ", "$GPRMC,123519,A*ZZ [bad checksum, expected 07]"},
        {rmc, rmc + " [no checksum]"},
        {"$", "$ [no checksum]"},
        {"NOCALL>APZUV:!3859.11N/07629.12W>031/270", "NOCALL>APZUV:!3859.11N/07629.12W>031/270"},
        {"a\tb *00", "a\tb *00"},  // only a sentence has a checksum
        {std::string("\xFF\x00\x41", 3), "[hex] FF 00 41"},
        {"RESET\x7F", "[hex] 52 45 53 45 54 7F"},
        {"caf\xC3\xA9", "[hex] 63 61 66 C3 A9"},  // not ASCII: shown as it came
    };
    for (const Case& c : cases) EXPECT_EQ(shown_line(bytes_of(c.in)), c.out) << c.in;
}

TEST(Monitor, LinesCutAcrossReads) {
    const std::string t1 = "1970-01-01T00:00:01.000Z ", t2 = "1970-01-01T00:00:02.000Z ";
    struct Case {
        std::vector<std::string> reads;  // at 1 s, 2 s, ...
        std::string out;
    } cases[] = {
        {{"ab\r\ncd\r\n"}, t1 + "ab\n" + t1 + "cd\n"},
        {{"ab\ncd\r"}, t1 + "ab\n" + t1 + "cd\n"},
        {{"ab\r", "\ncd\n"}, t1 + "ab\n" + t2 + "cd\n"},  // CR LF split: one end, no blank
        {{"$GPGLL,49", "16.45,N*3B\r\n"}, t2 + "$GPGLL,4916.45,N*3B\n"},
        {{"\r\n\n\r\r\nab\n\n"}, t1 + "ab\n"},  // blank lines are skipped
        {{"x\xFF", "\r\n"}, t2 + "[hex] 78 FF\n"},
    };
    for (const Case& c : cases) {
        MonitorLines lines;
        std::string out;
        long long ms = 0;
        // A line is stamped with the time of the read that completes it: $GPGLL,49 comes at 1000
        // ms and its end at 2000 ms, so the line carries 2 s.
        for (const auto& r : c.reads) out += lines.feed(bytes_of(r), ms += 1000);
        EXPECT_EQ(out, c.out) << c.reads.front();
        EXPECT_FALSE(lines.pending());
    }
}

TEST(Monitor, LineWithoutEnd) {
    MonitorLines lines;
    EXPECT_EQ(lines.feed(bytes_of("abc"), 1000), "");
    EXPECT_TRUE(lines.pending());
    // The unfinished line takes the time given to flush, not that of its feed, and is then gone,
    // so a second flush returns nothing.
    EXPECT_EQ(lines.flush(2000), "1970-01-01T00:00:02.000Z abc\n");
    EXPECT_EQ(lines.flush(3000), "");
    // Noise that never ends a line still shows, in pieces of kMaxLine.
    std::string noise(MonitorLines::kMaxLine + 5, 'z');
    std::string out = lines.feed(bytes_of(noise), 1000);
    EXPECT_EQ(out, "1970-01-01T00:00:01.000Z " + std::string(MonitorLines::kMaxLine, 'z') + "\n");
    // feed has already given out the first kMaxLine bytes, which leaves five for flush.
    EXPECT_EQ(lines.flush(1000), "1970-01-01T00:00:01.000Z zzzzz\n");
}

// Answers null for any variable name, so the environment of the machine running the tests cannot
// change a result.
const char* no_env(const char*) {
    return nullptr;
}

// The number after --monitor picks the COM port and 7 falls back to COM1, while a --port path
// overrides the number and also serves as the name.
TEST(Monitor, OptionsAndPort) {
    struct Case {
        std::vector<std::string> args;
        std::string path, name, error;
    } cases[] = {
        {{"--monitor"}, "/dev/ttyS0", "COM1", ""},
        {{"--monitor", "2", "--com2", "/x"}, "/x", "COM2", ""},
        {{"--monitor", "7"}, "/dev/ttyS0", "COM1", ""},
        {{"--monitor", "--reset", "--port", "/p", "2"}, "/p", "/p", ""},
        {{"--port=/p", "--monitor"}, "/p", "/p", ""},
        {{"--reset"}, "", "", "--reset goes with --monitor or --apply"},
        {{"--monitor", "--port", "/a", "--port", "/b"},
         "",
         "",
         "--monitor watches one port; --port is given 2 times"},
        {{"--monitor", "--port"}, "", "", "--port needs a path"},
    };
    for (const Case& c : cases) {
        Options o = parse_options(c.args, no_env);
        EXPECT_EQ(o.error, c.error) << c.args.back();
        // An options error ends the case here, because there is no port to choose from a refused
        // command line.
        if (!c.error.empty()) continue;
        EXPECT_TRUE(o.monitor);
        PortChoice p = single_port(o);
        EXPECT_EQ(p.path, c.path) << c.args.back();
        EXPECT_EQ(p.name, c.name) << c.args.back();
    }
    EXPECT_TRUE(parse_options({"--monitor", "--reset"}, no_env).reset);
    EXPECT_FALSE(parse_options({"--monitor"}, no_env).reset);
}

// --apply is the one mode that takes several devices, --set lines and a reset afterwards.
TEST(Options, ApplyTakesAFleet) {
    // Both spellings, "--port /a" and "--port=/b", add to one list in the order given.
    Options o = parse_options({"--apply", "f.cfg", "--port", "/a", "--port=/b", "--set",
                               "MYC N0ABC-1", "--set=B 30", "--reset"},
                              no_env);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.file_mode, "--apply");
    EXPECT_EQ(o.ports, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(o.sets, (std::vector<std::string>{"MYC N0ABC-1", "B 30"}));
    EXPECT_TRUE(o.reset);
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--diff", "f", "--set", "B 1"}, "--set goes with --apply"},
        {{"--apply", "f", "--show"}, "--apply and --show cannot go together"},
        {{"--apply", "f", "--set"}, "--set needs a line"},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(parse_options(args, no_env).error, error);
}

}  // namespace
}  // namespace zuv
