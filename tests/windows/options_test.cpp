// COM1 and COM2 on Windows: port names from the options and variables, and --help naming
// them as names, with the Windows way of writing a variable.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Options are parsed from an argument list and a variable lookup, then checked both in their
// fields and in the help text made from them. The map env takes the place of the process
// environment and is read through getenv_fake, so real variables have no effect. Both tests share
// it, so each sets it before parsing.
std::map<std::string, std::string> env;
// The pointer returned belongs to the map entry and holds until that entry is changed or erased.
// An absent name gives null, as getenv does.
const char* getenv_fake(const char* name) {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

TEST(WindowsOptions, HelpNamesTheComPorts) {
    env.clear();
    zuv::Options o = zuv::parse_options({}, getenv_fake, {});
    std::string help = zuv::usage_text("zuvcfg", o);
    EXPECT_NE(help.find("\n\n  --com1 PORT   serial port of COM1 (or %ZUVCFG_COM1%; default COM1)\n"
                        "  --com2 PORT   serial port of COM2 (or %ZUVCFG_COM2%; default COM2)\n"
                        "  --port PORT   the serial port to use, as COM1\n"),
              std::string::npos)
        << help;
    EXPECT_EQ(help.find("/dev/"), std::string::npos) << help;
    EXPECT_EQ(help.find("PATH"), std::string::npos) << help;
    EXPECT_EQ(help.find("$ZUVCFG"), std::string::npos) << help;
    EXPECT_NE(help.find("\nCOM1 is COM1 (default)\nCOM2 is COM2 (default)\n"), std::string::npos)
        << help;
}

TEST(WindowsOptions, PortsByName) {
    env = {{"ZUVCFG_COM1", "COM7"}};
    zuv::Options o = zuv::parse_options({"--com2", "COM12"}, getenv_fake, {});
    EXPECT_EQ(o.com1, "COM7");
    EXPECT_EQ(o.com1_from, "ZUVCFG_COM1");
    EXPECT_EQ(o.com2, "COM12");
    EXPECT_EQ(o.com2_from, "--com2");
    std::string help = zuv::usage_text("zuvcfg", o);
    EXPECT_NE(help.find("\nCOM1 is COM7 (ZUVCFG_COM1)\nCOM2 is COM12 (--com2)\n"),
              std::string::npos)
        << help;
    // ZUVCFG_COM1 is still COM7 here, so COM3 shows that the option wins over the variable. The
    // bare "2" selects the second port, which is back at its default COM2 because this parse has
    // no --com2.
    o = zuv::parse_options({"--com1=COM3", "2"}, getenv_fake, {});
    EXPECT_EQ(o.com1, "COM3");
    zuv::PortChoice c = zuv::single_port(o);
    EXPECT_EQ(c.path, "COM2");
    EXPECT_EQ(c.name, "COM2");
    env.clear();
}

}  // namespace
