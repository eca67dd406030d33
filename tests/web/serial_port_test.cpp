// The serial port through Web Serial, against a stand-in of navigator.serial whose ports keep
// what was asked of them (serial_stand_in.js).
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/port_list.h"
#include "tests/web/js.h"

namespace platform {
namespace {

using web_test::js;
using web_test::js_int;
using web_test::js_later;

class WebSerialPort : public testing::Test {
  protected:
    void SetUp() override {
        js("serialStandIn.ports = []; zuvWeb.serialStandIn = serialStandIn");
        js("serialStandIn.add({usbVendorId: 0x0403, usbProductId: 0x6001})");
        name_ = js("zuvWeb.nameOf(serialStandIn.ports[0])");
    }
    void open_port() {
        std::string why;
        ASSERT_TRUE(port_.open(name_, LineSettings{}, &why)) << why;
    }
    std::string name_;
    SerialPort port_;
};

TEST_F(WebSerialPort, OpensAt4800Baud8N1WithoutFlowControlAndRaisesDtrAndRts) {
    open_port();
    // The default LineSettings must give these values; as JSON text is compared, the order of the
    // keys counts too.
    EXPECT_EQ(
        js("JSON.stringify(serialStandIn.ports[0].options)"),
        R"({"baudRate":4800,"dataBits":8,"stopBits":1,"parity":"none","flowControl":"none"})");
    EXPECT_EQ(js("JSON.stringify(serialStandIn.ports[0].signals)"),
              R"({"dataTerminalReady":true,"requestToSend":true})");
}

TEST_F(WebSerialPort, OtherLineSettingsReachThePort) {
    std::string why;
    // The order is baud, parity, stop bits, data bits: the 2 is stop bits and the 7 data bits,
    // which the expected text shows the other way round.
    ASSERT_TRUE(port_.open(name_, LineSettings{9600, 'E', 2, 7}, &why)) << why;
    EXPECT_EQ(
        js("JSON.stringify(serialStandIn.ports[0].options)"),
        R"({"baudRate":9600,"dataBits":7,"stopBits":2,"parity":"even","flowControl":"none"})");
}

TEST_F(WebSerialPort, DrainReturnsWhenTheBytesHaveLeftTheLine) {
    open_port();
    // 48 characters of 10 bits at 4800 baud: 100 ms on the line.
    long start = monotonic_ms();
    // The values run from 200 to 247, so the top bit is set in each and a port that cut bytes to 7
    // bits would be caught.
    for (int i = 0; i < 48; ++i) port_.write_byte(static_cast<std::uint8_t>(i + 200));
    port_.drain();
    long took = monotonic_ms() - start;
    EXPECT_GE(took, 100);
    EXPECT_LT(took, 130);
    EXPECT_EQ(js_int("serialStandIn.ports[0].written.length"), 48);
    EXPECT_EQ(js("serialStandIn.ports[0].written.slice(0, 3).join(',')"), "200,201,202");
    EXPECT_EQ(js("serialStandIn.ports[0].written[47]"), "247");
}

TEST_F(WebSerialPort, BytesThatArriveWakeTheWaitAndAreReadInOrder) {
    open_port();
    // Sent late so that the wait is already under way, and in two sends so that the bytes come as
    // separate chunks.
    js_later(30, "serialStandIn.ports[0].send([0xFF, 1, 2]); serialStandIn.ports[0].send([3])");
    long start = monotonic_ms();
    EXPECT_EQ(port_.wait_readable(-1, 2000), SerialPort::kPortReady);
    EXPECT_LT(monotonic_ms() - start, 500);
    std::uint8_t buf[8] = {};
    // Takes 2 of the first chunk's 3 bytes; the third must be kept for the next read, which brings
    // n to 4.
    std::size_t n = port_.read_some(buf, 2);
    port_.wait_readable(-1, 50);  // the second chunk, where it is not in yet
    n += port_.read_some(buf + n, sizeof buf - n);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[3], 3);
    EXPECT_FALSE(port_.dead());
}

TEST_F(WebSerialPort, WaitWithNothingComingTimesOut) {
    open_port();
    long start = monotonic_ms();
    // A timeout returns 0, as against kPortReady. The bound below is 79, not 80, because both
    // times are cut to whole milliseconds.
    EXPECT_EQ(port_.wait_readable(-1, 80), 0);
    long took = monotonic_ms() - start;
    EXPECT_GE(took, 79);
    EXPECT_LT(took, 150);
}

TEST_F(WebSerialPort, FlushInputDropsWhatCameBefore) {
    open_port();
    js("serialStandIn.ports[0].send([7, 8])");
    // Lets the bytes come in first; a flush that ran before them would have nothing to drop.
    port_.wait_readable(-1, 500);
    port_.flush_input();
    std::uint8_t buf[4];
    EXPECT_EQ(port_.read_some(buf, sizeof buf), 0u);
}

TEST_F(WebSerialPort, APortThatGoesAwayIsDead) {
    struct Case {
        const char* how;
        const char* script;
    } cases[] = {
        {"its readable fails", "serialStandIn.ports[0].failRead('NetworkError')"},
        {"the browser says it left", "serialStandIn.unplug(serialStandIn.ports[0])"},
        {"its writes fail", "serialStandIn.ports[0].refuseWrites = true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        open_port();
        js(c.script);
        // A port that refuses writes shows it only when something is written, so each case writes
        // a byte; the wait below gives a failure time to be noticed.
        port_.write_byte(0x55);
        port_.drain();
        std::uint8_t buf[4];
        port_.wait_readable(-1, 100);
        port_.read_some(buf, sizeof buf);
        EXPECT_TRUE(port_.dead());
        // Dead, the port never makes a caller wait on it.
        long start = monotonic_ms();
        // Ready with nothing to read: a caller goes straight on to read_some, gets 0 bytes and can
        // then ask dead(), instead of sitting out the 2 s.
        EXPECT_EQ(port_.wait_readable(-1, 2000), SerialPort::kPortReady);
        EXPECT_EQ(port_.read_some(buf, sizeof buf), 0u);
        EXPECT_LT(monotonic_ms() - start, 50);
        // Frees port_ for the open in the next round.
        port_.close();
    }
}

TEST_F(WebSerialPort, AFramingErrorLeavesThePortReading) {
    open_port();
    // Unlike the NetworkError above, this error must not end reading: the byte sent 20 ms later
    // still has to wake the same wait.
    js("serialStandIn.ports[0].failRead('FramingError')");
    js_later(20, "serialStandIn.ports[0].send([42])");
    EXPECT_EQ(port_.wait_readable(-1, 1000), SerialPort::kPortReady);
    std::uint8_t b = 0;
    EXPECT_EQ(port_.read_some(&b, 1), 1u);
    EXPECT_EQ(b, 42);
    EXPECT_FALSE(port_.dead());
}

TEST_F(WebSerialPort, CloseGivesThePortBackForTheNextOpen) {
    open_port();
    port_.write_byte(1);
    // There is no drain before this close, yet the byte must still have reached the port.
    port_.close();
    EXPECT_EQ(js_int("serialStandIn.ports[0].closes"), 1);
    EXPECT_EQ(js_int("serialStandIn.ports[0].written.length"), 1);
    open_port();
    EXPECT_TRUE(port_.is_open());
}

// The wording depends on the kind of error: a TypeError means the settings were refused and gives
// "cannot set" with those settings, a DOMException gives "cannot open" with the browser's own
// message.
TEST_F(WebSerialPort, OpenFailuresSayWhy) {
    struct Case {
        const char* setup;
        std::string path;
        std::string why;
    } cases[] = {
        {"", "PORT999", "cannot open PORT999: no such port"},
        {"serialStandIn.ports[0].refuseOpen = new TypeError('bad dataBits')", name_,
         "cannot set " + name_ + " to 4800 baud 8N1: bad dataBits"},
        {"serialStandIn.ports[0].refuseOpen = new DOMException('Failed to open serial port.', "
         "'NetworkError')",
         name_, "cannot open " + name_ + ": Failed to open serial port."},
        {"zuvWeb.serialStandIn = null", name_,
         "cannot open " + name_ + ": this browser has no Web Serial (Chrome and Edge have it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Undoes what the case before set, so that each failure has a single cause.
        js("serialStandIn.ports[0].refuseOpen = null; zuvWeb.serialStandIn = serialStandIn");
        if (*c.setup) js(c.setup);
        std::string why;
        EXPECT_FALSE(port_.open(c.path, LineSettings{}, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(port_.is_open());
    }
}

TEST_F(WebSerialPort, APortOpenElsewhereIsNotOpenedTwice) {
    open_port();
    // A second object on the same name, while port_ still holds the port.
    SerialPort second;
    std::string why;
    EXPECT_FALSE(second.open(name_, LineSettings{}, &why));
    EXPECT_EQ(why, "cannot open " + name_ + ": The port is already open.");
}

TEST_F(WebSerialPort, TheListNamesTheGrantedPortsWithTheirUsbIds) {
    // A port without USB ids is listed by its bare name.
    js("serialStandIn.add({})");
    std::string second = js("zuvWeb.nameOf(serialStandIn.ports[1])");
    EXPECT_EQ(list_serial_ports(), (std::vector<std::string>{name_ + " (USB 0403:6001)", second}));
    EXPECT_EQ(serial_adapters(), (std::vector<std::string>{name_, second}));
    // A port that leaves the list takes its name with it; the others keep theirs.
    js("serialStandIn.unplug(serialStandIn.ports[0])");
    // The second port must keep the name it had, not move up to the one set free.
    EXPECT_EQ(serial_adapters(), std::vector<std::string>{second});
}

}  // namespace
}  // namespace platform
