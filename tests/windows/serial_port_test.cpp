// The Windows serial port without a device: the name a port opens by, the line settings in
// a DCB, and the reasons a name that is no port is refused.
#include "platform/windows/serial_port.h"

#include <gtest/gtest.h>

namespace {

// Port names and line settings are converted by plain functions, so most of this is tested on
// values alone: dcb_of lays LineSettings over a DCB, and line_of reads them back. The last test
// alone uses SerialPort, first opening paths that must be refused and then calling a port that was
// never opened.
TEST(WindowsSerialPort, ComNamesOpenAsDevices) {
    // Windows opens COM10 and above only with the device prefix, so it is put before COM in either
    // case when nothing but digits follows. A name that has the prefix already, or has another
    // form such as COM1:, passes unchanged.
    struct Case {
        const char* port;
        const char* device;
    } cases[] = {
        {"COM1", "\\\\.\\COM1"},
        {"COM12", "\\\\.\\COM12"},
        {"com7", "\\\\.\\com7"},
        {"Com255", "\\\\.\\Com255"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"COM", "COM"},
        {"COMX", "COMX"},
        {"COM1:", "COM1:"},
        {"C:\\dev\\x", "C:\\dev\\x"},
        {"CNCA0", "CNCA0"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::win::device_name(c.port), c.device) << c.port;
}

TEST(WindowsSerialPort, DcbHoldsTheLineWithNoFlowControl) {
    // What another program may have left on the port.
    DCB found{};
    // The fields start at values other than the expected ones, so a setting that dcb_of failed to
    // write would show. fBinary is left at zero for the same reason, since it must come out set.
    found.DCBlength = sizeof found;
    found.BaudRate = 9600;
    found.ByteSize = 7;
    found.Parity = MARKPARITY;
    found.StopBits = ONE5STOPBITS;
    found.fParity = TRUE;
    found.fOutxCtsFlow = TRUE;
    found.fOutxDsrFlow = TRUE;
    found.fDsrSensitivity = TRUE;
    found.fOutX = TRUE;
    found.fInX = TRUE;
    found.fNull = TRUE;
    found.fErrorChar = TRUE;
    found.fAbortOnError = TRUE;
    found.fDtrControl = DTR_CONTROL_HANDSHAKE;
    found.fRtsControl = RTS_CONTROL_TOGGLE;
    found.XonChar = 0x11;
    found.XoffChar = 0x13;

    // Default LineSettings mean 4800 baud, 8 data bits, no parity and one stop bit, as the checks
    // below spell out.
    DCB d = platform::win::dcb_of(found, platform::LineSettings{});
    EXPECT_EQ(d.DCBlength, sizeof(DCB));
    EXPECT_EQ(d.BaudRate, 4800u);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, NOPARITY);
    EXPECT_EQ(d.StopBits, ONESTOPBIT);
    EXPECT_TRUE(d.fBinary);
    EXPECT_FALSE(d.fParity);
    EXPECT_FALSE(d.fOutxCtsFlow);
    EXPECT_FALSE(d.fOutxDsrFlow);
    EXPECT_FALSE(d.fDsrSensitivity);
    EXPECT_FALSE(d.fOutX);
    EXPECT_FALSE(d.fInX);
    EXPECT_FALSE(d.fNull);
    EXPECT_FALSE(d.fErrorChar);
    EXPECT_FALSE(d.fAbortOnError);
    EXPECT_EQ(d.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_EQ(d.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_EQ(d.XonChar, 0x11);  // the rest as found
}

TEST(WindowsSerialPort, LineReadBackFromTheDcb) {
    // The first entry keeps every default, and the others change only what is named: the third
    // still has 8 data bits and one stop bit, the fourth still has parity 'N'.
    platform::LineSettings lines[4];
    lines[1].baud = 9600, lines[1].data_bits = 7, lines[1].parity = 'E', lines[1].stop_bits = 2;
    lines[2].baud = 1200, lines[2].parity = 'O';
    lines[3].baud = 110, lines[3].data_bits = 7;
    for (const auto& line : lines) {
        DCB d = platform::win::dcb_of(DCB{}, line);
        platform::LineSettings got = platform::win::line_of(d);
        EXPECT_EQ(got.baud, line.baud);
        EXPECT_EQ(got.data_bits, line.data_bits);
        EXPECT_EQ(got.parity, line.parity);
        EXPECT_EQ(got.stop_bits, line.stop_bits);
        // Parity checking is switched on exactly when a parity is chosen, apart from the kind of
        // parity held in Parity.
        EXPECT_EQ(d.fParity, line.parity != 'N');
    }
    // A DCB can hold settings that LineSettings has no value for. Space parity reads back as '?'
    // and one and a half stop bits as 0, while the baud rate still comes through.
    DCB odd{};
    odd.BaudRate = 19200, odd.ByteSize = 8, odd.Parity = SPACEPARITY, odd.StopBits = ONE5STOPBITS;
    platform::LineSettings got = platform::win::line_of(odd);
    EXPECT_EQ(got.baud, 19200);
    EXPECT_EQ(got.parity, '?');
    EXPECT_EQ(got.stop_bits, 0);
}

TEST(WindowsSerialPort, NamesThatAreNoPortAreRefused) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string file =
        std::string(temp) + "zuv-not-a-port-" + std::to_string(GetCurrentProcessId());
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle was opened with no sharing, so it has to be closed before the port tries the
    // file; otherwise the open would fail for that reason and not because the file is no serial
    // device.
    CloseHandle(h);
    std::string missing = std::string(temp) + "no-such-folder\\port";
    struct Case {
        std::string path;
        std::string why;
    } cases[] = {
        {file, "cannot open " + file + ": not a serial device"},
        {missing, "cannot open " + missing + ": "},
    };
    for (const auto& c : cases) {
        platform::SerialPort port;
        std::string why;
        EXPECT_FALSE(port.open(c.path, platform::LineSettings{}, &why));
        EXPECT_FALSE(port.is_open());
        // This checks only how the message begins, since for the missing path the rest is the
        // system's own wording. The size check then makes sure that some reason follows the colon.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_GT(why.size(), std::string("cannot open " + c.path + ": ").size()) << why;
    }
    // Not opened: reads give nothing, writes go nowhere, and the wait does not block.
    platform::SerialPort closed;
    std::uint8_t buf[4];
    EXPECT_EQ(closed.read_some(buf, sizeof buf), 0u);
    closed.write_byte(0x41);
    EXPECT_EQ(closed.wait_readable(-1, -1), platform::SerialPort::kPortReady);
    DeleteFileA(file.c_str());
}

}  // namespace
