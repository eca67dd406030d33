// --list-ports on a made-up /dev and /sys/class/tty.
#include "platform/port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "console/options.h"
#include "console/session.h"

namespace {

namespace fs = std::filesystem;

TEST(PortList, ByIdFirstThenAdaptersThenUarts) {
    fs::path root = fs::temp_directory_path() / ("ports." + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dev/serial/by-id");
    for (const char* n :
         {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty1", "ttySX"})
        std::ofstream(root / "dev" / n).put('\n');
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    for (auto [n, type] : {std::pair{"ttyS0", 4}, {"ttyS1", 0}, {"ttyS2", 0}, {"ttyS10", 4}}) {
        fs::create_directories(root / "sys" / n);
        std::ofstream(root / "sys" / n / "type") << type << "\n";
    }
    auto ports = platform::list_serial_ports((root / "dev").string(), (root / "sys").string());
    std::string d = (root / "dev").string();
    EXPECT_EQ(ports, (std::vector<std::string>{d + "/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                               d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0",
                                               d + "/ttyS0", d + "/ttyS10"}));
    fs::remove_all(root);
}

TEST(Options, PortsPathsAndFlags) {
    static std::map<std::string, const char*> env;
    auto getenv_fake = [](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second;
    };
    env = {{"ZUVCFG_COM2", "/dev/ttyUSB3"}};
    zuv::Options o = zuv::parse_options({"--com1", "/dev/ttyUSB0", "2", "7"}, getenv_fake);
    EXPECT_EQ(o.com1, "/dev/ttyUSB0");
    EXPECT_EQ(o.com2, "/dev/ttyUSB3");
    EXPECT_EQ(o.port_arg, "2");  // further arguments are ignored
    o = zuv::parse_options({"--com2=/x", "--trace", "t.log", "--list-ports"}, getenv_fake);
    EXPECT_EQ(o.com2, "/x");
    EXPECT_EQ(o.trace, "t.log");
    EXPECT_TRUE(o.list_ports);
    EXPECT_FALSE(o.port_arg.has_value());
    EXPECT_FALSE(zuv::parse_options({"--com1"}, getenv_fake).error.empty());
    EXPECT_FALSE(zuv::parse_options({"--bogus"}, getenv_fake).error.empty());
    EXPECT_EQ(zuv::parse_options({"-1"}, getenv_fake).port_arg, "-1");
    EXPECT_EQ(zuv::program_name("/usr/local/bin/zuvcfg"), "zuvcfg");
    // the port argument reads like atol
    for (auto [text, value] : {std::pair<const char*, long>{"2", 2},
                               {"  1", 1},
                               {"+1", 1},
                               {"2abc", 2},
                               {"x", 0},
                               {"-1", -1},
                               {"", 0},
                               {"01", 1}}) {
        EXPECT_EQ(zuv::read_port_argument(text), value) << text;
    }
    EXPECT_EQ(zuv::program_name("C:\\\\TOOLS\\\\ZUV.EXE"), "ZUV");
}

}  // namespace
