// The serial device on a pseudo-terminal: a full output queue interrupted by signals, and
// line settings the device does not take.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/driver.h"
#include "platform/pty.h"

namespace {

using namespace std::chrono_literals;

volatile sig_atomic_t g_signals = 0;
void count_signal(int) {
    g_signals = g_signals + 1;
}

std::unique_ptr<platform::Pty> open_pty() {
    std::string why;
    auto pty = platform::Pty::open(&why);
    EXPECT_TRUE(pty) << why;
    return pty;
}

TEST(SerialPort, SignalsWhileTheOutputQueueIsFullKeepThePort) {
    auto pty = open_pty();
    ASSERT_TRUE(pty);
    platform::SerialPort port;
    std::string why;
    ASSERT_TRUE(port.open(pty->slave_path(), {}, &why)) << why;
    // Nothing reads the other end, so a second writer fills the queue the port shares.
    int fill = ::open(pty->slave_path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fill, 0);
    char junk[512] = {};
    // the pseudo-terminal moves bytes on to the other end's buffer behind the writer's back:
    // full is when it stays full
    do {
        while (::write(fill, junk, sizeof junk) > 0) {
        }
        ASSERT_EQ(errno, EAGAIN);
        std::this_thread::sleep_for(20ms);
    } while (::write(fill, junk, 1) > 0);

    struct sigaction sa {};
    struct sigaction old {};
    sa.sa_handler = count_signal;  // no SA_RESTART: a waiting poll returns EINTR
    sigaction(SIGUSR1, &sa, &old);
    g_signals = 0;
    pthread_t writer = pthread_self();
    std::atomic<bool> done{false};
    std::thread helper([&] {
        // signals every 10 ms while the writer waits for room, then the queue is emptied
        for (int i = 0; i < 20 && !done; ++i) {
            std::this_thread::sleep_for(10ms);
            pthread_kill(writer, SIGUSR1);
        }
        std::uint8_t buf[4096];
        while (pty->read_some(buf, sizeof buf) > 0) {
        }
    });
    auto start = std::chrono::steady_clock::now();
    port.write_byte('x');
    auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    helper.join();
    sigaction(SIGUSR1, &old, nullptr);
    ::close(fill);

    EXPECT_GE(g_signals, 5);
    EXPECT_GE(waited, 150ms);  // it waited through the signals for room
    EXPECT_LT(waited, 1500ms);
    EXPECT_FALSE(port.dead());
}

TEST(SerialPort, LineSettingsTheDeviceDoesNotTake) {
    // A pseudo-terminal keeps any rate and stop bits, but always 8 data bits, no parity.
    using platform::LineSettings;
    struct Case {
        LineSettings settings;
        const char* error;  // after the path; empty when the port opens
    } cases[] = {
        {LineSettings{4800, 'N', 1, 8}, ""},
        {LineSettings{4800, 'N', 2, 8}, ""},  // two stop bits
        {LineSettings{4800, 'E', 1, 7}, " to 4800 baud 7E1: the device keeps 4800 baud 8N1"},
        {LineSettings{4800, 'O', 1, 8}, " to 4800 baud 8O1: the device keeps 4800 baud 8N1"},
        {LineSettings{9600, 'N', 1, 7}, " to 9600 baud 7N1: the device keeps 9600 baud 8N1"},
    };
    auto pty = open_pty();
    ASSERT_TRUE(pty);
    const std::string& path = pty->slave_path();
    int probe = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(probe, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(probe, &before), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        zuv::SerialDriver d(path);
        d.open(c.settings);
        std::string want = *c.error ? "cannot set " + path + c.error : "";
        EXPECT_EQ(d.open_error(), want);
        d.close();
        // whatever happened, the device has its own settings back
        termios after{};
        ASSERT_EQ(tcgetattr(probe, &after), 0);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    }
    // a refused port is not held: the next open takes it
    zuv::SerialDriver refused(path);
    refused.open(LineSettings{4800, 'E', 1, 7});
    zuv::SerialDriver next(path);
    next.open(LineSettings{});
    EXPECT_EQ(next.open_error(), "");
    ::close(probe);
}

TEST(SerialPort, RateWithNoSpeedCode) {
    auto pty = open_pty();
    ASSERT_TRUE(pty);
    platform::SerialPort port;
    platform::LineSettings line;
    line.baud = 4801;
    std::string why;
    EXPECT_FALSE(port.open(pty->slave_path(), line, &why));
    EXPECT_EQ(why, "cannot set " + pty->slave_path() + " to 4801 baud 8N1: no such speed");
    EXPECT_FALSE(port.is_open());
}

}  // namespace
