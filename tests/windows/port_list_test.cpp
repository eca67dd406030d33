// The ports of a Windows machine: COM names by number, friendly names as SetupAPI gives them,
// and the defaults COM1 and COM2.
#include "platform/windows/port_list.h"

#include <gtest/gtest.h>

namespace {

// The listing is worked out from the names found and a map of friendly names, both passed in, so
// its rules are tested with made-up ports. The order it relies on is then tested pair by pair
// through com_before, and the defaults last.
TEST(WindowsPorts, ListedByNumberWithTheirFriendlyNames) {
    std::vector<std::string> names = {"COM10", "COM2", "CNCA0", "COM1", "com3", "COM2", "COM9"};
    std::map<std::string, std::string> friendly = {
        {"COM10", "USB Serial Port (COM10)"},
        {"COM2", "Communications Port (COM2)"},
        {"COM3", "Prolific USB-to-Serial Comm Port"},
        {"COM9", "COM9"},
        {"COM4", "not present"},
    };
    // COM2 was given twice and appears once, and com3 is raised to COM3 before its friendly name
    // is looked up. An ending such as "(COM10)" is dropped, and a friendly name equal to the port
    // adds nothing. COM4 has a friendly name but was not found, so it is not listed.
    std::vector<std::string> want = {
        "COM1", "COM2 (Communications Port)", "COM3 (Prolific USB-to-Serial Comm Port)",
        "COM9", "COM10 (USB Serial Port)",    "CNCA0"};
    EXPECT_EQ(platform::port_lines(names, friendly), want);
    EXPECT_TRUE(platform::port_lines({}, friendly).empty());
}

TEST(WindowsPorts, NumbersOrderTheComNames) {
    // As text COM10 would sort before COM2. Equal names give false, as a sort needs, and a name
    // without a number, even plain COM, comes after the numbered ones.
    struct Case {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"COM2", "COM10", true},  {"COM10", "COM2", false}, {"COM9", "COM11", true},
        {"COM1", "COM1", false},  {"COM99", "CNCA0", true}, {"CNCA0", "COM1", false},
        {"CNCA0", "CNCB0", true}, {"COM", "COM1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(platform::com_before(c.a, c.b), c.before);
    }
}

TEST(WindowsPorts, DefaultsAreComOneAndTwo) {
    EXPECT_EQ(platform::builtin_port(1), "COM1");
    EXPECT_EQ(platform::builtin_port(2), "COM2");
    EXPECT_TRUE(platform::serial_adapters().empty());
    EXPECT_FALSE(platform::carries_console("COM1"));
}

}  // namespace
