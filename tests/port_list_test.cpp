// --list-ports, the default COM ports and the system console on a made-up /dev and /sys;
// the command line.
#include "platform/linux/port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "console/dialogue.h"
#include "cli/options.h"
#include "console/session.h"
#include "platform/pty.h"
#include "tests/support/script_console.h"

namespace {

namespace fs = std::filesystem;

// Checks port listing, the choice of COM devices and their wording in the help, and the system
// console's exclusion, on trees built under the temporary directory. The calls take their /dev and
// /sys roots, environment lookup, adapter list and console check as arguments, so the machine's
// own ports do not decide the results. Option tests share the global env, which getenv_fake reads,
// so env has to be set or cleared before parsing. Console tests point made-up port names at the
// slave of a pseudo terminal, so bytes sent to such a port can be read back on the other end.
TEST(PortList, ByIdFirstThenAdaptersThenUarts) {
    // The process id keeps test processes that run at the same time apart; the remove_all after it
    // clears what an ended process with the same id may have left.
    fs::path root = fs::temp_directory_path() / ("ports." + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dev/serial/by-id");
    // The names are created out of order, and tty1 and ttySX are expected to be missing from the
    // result.
    for (const char* n :
         {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty1", "ttySX"})
        std::ofstream(root / "dev" / n).put('\n');
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    // The first element is spelled as a pair to fix the list's type for the braced ones after it.
    // Type 0 keeps ttyS1 and ttyS2 out of the list, while ttyS0 and ttyS10, with type 4, stay in.
    for (auto [n, type] : {std::pair{"ttyS0", 4}, {"ttyS1", 0}, {"ttyS2", 0}, {"ttyS10", 4}}) {
        fs::create_directories(root / "sys" / n);
        std::ofstream(root / "sys" / n / "type") << type << "\n";
    }
    auto ports = platform::list_serial_ports((root / "dev").string(), (root / "sys").string());
    std::string d = (root / "dev").string();
    // The groups have a fixed order, with names sorted inside them: ttyACM0 comes after ttyUSB1,
    // which plain alphabetical order would reverse. The adapter behind the by-id link is listed
    // twice, once by the link and once as ttyUSB0.
    EXPECT_EQ(ports, (std::vector<std::string>{d + "/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                               d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0",
                                               d + "/ttyS0", d + "/ttyS10"}));
    fs::remove_all(root);
}

// A fresh folder under the temporary directory, removed with the fixture.
struct TempTree {
    // The counter gives two trees in one process different folders, such as ports.123.1 and
    // ports.123.2. This initializer runs before the constructor body, which therefore already has
    // the final path.
    fs::path root = fs::temp_directory_path() /
                    ("ports." + std::to_string(::getpid()) + "." + std::to_string(++serial));
    TempTree() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Runs also when a failed ASSERT returns from the test early, which a remove_all at the end of
    // the test would miss.
    ~TempTree() { fs::remove_all(root); }
    static inline int serial = 0;
};

// Global because getenv_fake is a plain function and can carry no state of its own. The map keeps
// bare pointers, so values must outlive it, as string literals do.
std::map<std::string, const char*> env;
// An unset variable gives nullptr, as with getenv, which differs from a variable set to an empty
// string.
const char* getenv_fake(const char* name) {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second;
}

TEST(PortList, AdaptersInTheOrderOfTheList) {
    TempTree t;
    fs::create_directories(t.root / "dev/serial/by-id");
    // The links are made out of order and lead to a ttyUSB0 that this tree does not have. They are
    // still expected: a dangling link is listed, and three links to one target are not merged.
    for (const char* n : {"usb-Prolific_PL2303-if00-port0", "usb-FTDI_FT232R_A1-if00-port0",
                          "usb-FTDI_FT232R_A0-if00-port0"})
        fs::create_symlink("../../ttyUSB0", t.root / "dev/serial/by-id" / n);
    std::string by_id = (t.root / "dev/serial/by-id").string();
    std::vector<std::string> adapters = platform::serial_adapters(by_id);
    // The tree has no other ports and no sys folder, so the listing must equal the adapters
    // exactly. This ties the first and second adapter, which become COM1 and COM2, to the order
    // that --list-ports shows.
    auto listed = platform::list_serial_ports((t.root / "dev").string(), (t.root / "sys").string());
    EXPECT_EQ(adapters, (std::vector<std::string>{by_id + "/usb-FTDI_FT232R_A0-if00-port0",
                                                  by_id + "/usb-FTDI_FT232R_A1-if00-port0",
                                                  by_id + "/usb-Prolific_PL2303-if00-port0"}));
    EXPECT_EQ(listed, adapters);
    // A missing by-id folder gives an empty list, not an error.
    EXPECT_TRUE(platform::serial_adapters((t.root / "none").string()).empty());
}

TEST(Options, WhichDeviceEachComIsAndWhy) {
    const std::vector<std::string> two = {"/dev/serial/by-id/a", "/dev/serial/by-id/b"};
    // One command line, environment and adapter list, with the device expected for each COM and
    // the words the help uses for where it came from.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, const char*> env;
        std::vector<std::string> adapters;
        const char *com1, *com1_from, *com2, *com2_from;
    } cases[] = {
        // no adapter: the built-in ports
        {"none", {}, {}, {}, "/dev/ttyS0", "default", "/dev/ttyS1", "default"},
        // the adapters as found, each COM on its own
        {"one adapter",
         {},
         {},
         {two[0]},
         "/dev/serial/by-id/a",
         "first USB serial adapter",
         "/dev/ttyS1",
         "default"},
        {"two adapters",
         {},
         {},
         two,
         "/dev/serial/by-id/a",
         "first USB serial adapter",
         "/dev/serial/by-id/b",
         "second USB serial adapter"},
        // a variable, then an option, wins over the adapters
        {"variables",
         {},
         {{"ZUVCFG_COM1", "/x1"}, {"ZUVCFG_COM2", "/x2"}},
         two,
         "/x1",
         "ZUVCFG_COM1",
         "/x2",
         "ZUVCFG_COM2"},
        {"options",
         {"--com1", "/o1", "--com2=/o2"},
         {{"ZUVCFG_COM1", "/x1"}},
         two,
         "/o1",
         "--com1",
         "/o2",
         "--com2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning replaces the whole map, so no variable of the previous case is left to win
        // over the adapters.
        env = c.env;
        zuv::Options o = zuv::parse_options(c.args, getenv_fake, c.adapters);
        EXPECT_EQ(o.com1, c.com1);
        EXPECT_EQ(o.com1_from, c.com1_from);
        EXPECT_EQ(o.com2, c.com2);
        EXPECT_EQ(o.com2_from, c.com2_from);
        std::string help = zuv::usage_text("zuvcfg", o);
        // The line feeds on both sides pin the whole line; a longer path or an extra remark after
        // the reason would fail.
        EXPECT_NE(help.find("\nCOM1 is " + std::string(c.com1) + " (" + c.com1_from + ")\n"),
                  std::string::npos)
            << help;
        EXPECT_NE(help.find("\nCOM2 is " + std::string(c.com2) + " (" + c.com2_from + ")\n"),
                  std::string::npos)
            << help;
    }
    // The last case set ZUVCFG_COM1, which would otherwise replace the default that the next parse
    // is meant to give.
    env.clear();
    // The device that carries the system console is named as such.
    zuv::Options o = zuv::parse_options({}, getenv_fake, {});
    // The check answers yes for /dev/ttyS0 alone, so the remark must appear on the COM1 line and
    // not on the COM2 line.
    std::string help = zuv::usage_text(
        "zuvcfg", o, [](const std::string& path) { return path == "/dev/ttyS0"; });
    EXPECT_NE(help.find("\nCOM1 is /dev/ttyS0 (default; it carries the system console and is "
                        "never opened)\nCOM2 is /dev/ttyS1 (default)\n"),
              std::string::npos)
        << help;
    // Paths here, as the adapters and built-in ports are device files.
    EXPECT_NE(
        help.find("\n\n  --com1 PATH   serial device of COM1 (or $ZUVCFG_COM1; default the "
                  "first USB\n                serial adapter, /dev/ttyS0 when there is "
                  "none)\n  --com2 PATH   serial device of COM2 (or $ZUVCFG_COM2; default the "
                  "second USB\n                serial adapter, /dev/ttyS1 when there is "
                  "none)\n  --port PATH"),
        std::string::npos)
        << help;
}

TEST(Options, DashStartsAnOption) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // "" for none
        // Empty when no plain argument was taken. Parsing stops at the first error: "-x 1" leaves
        // this empty, while "1 --bogus" has already taken the 1.
        std::optional<std::string> port_arg;
    } cases[] = {
        // never a port number
        {{"-1"}, "unknown option -1", {}},
        {{"-x", "1"}, "unknown option -x", {}},
        {{"1", "--bogus"}, "unknown option --bogus", "1"},
        // a lone "-" is a plain argument, and "--" ends the options
        {{"-"}, "", "-"},
        {{"--", "-1"}, "", "-1"},
        {{"--", "--help"}, "", "--help"},
        // the first error is the one told
        {{"-q", "--com1"}, "unknown option -q", {}},
    };
    env.clear();
    for (const auto& c : cases) {
        // The size is checked first because some cases have a single argument.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        zuv::Options o = zuv::parse_options(c.args, getenv_fake);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.port_arg, c.port_arg);
        // Holds for "-- --help" too, where --help comes after the end of the options and is a
        // plain argument.
        EXPECT_FALSE(o.help);
    }
}

// The console's device named in a made-up active list, and reached under another name.
TEST(SystemConsole, NeverOpenedAndToldOnTheReadingLine) {
    std::string why;
    // The slave is a real terminal device, so it can be opened like a serial port, and what is
    // written to it can be read from pty.
    auto pty = platform::Pty::open(&why);
    ASSERT_TRUE(pty) << why;
    TempTree t;
    fs::create_directories(t.root / "dev/serial/by-id");
    fs::create_symlink(pty->slave_path(), t.root / "dev/ttyS0");
    fs::path link = t.root / "dev/serial/by-id/usb-console-if00";
    fs::create_symlink(pty->slave_path(), link);
    std::ofstream(t.root / "active") << "tty0 ttyS0\n";
    // This list names ttyS1, which the tree does not have, so nothing here can match it.
    std::ofstream(t.root / "other") << "tty0 ttyS1\n";
    platform::ConsoleFiles on_it{(t.root / "active").string(), (t.root / "dev").string()};
    platform::ConsoleFiles elsewhere{(t.root / "other").string(), (t.root / "dev").string()};

    // Neither this path nor the by-id link is in the list, which says ttyS0. They match because
    // dev/ttyS0 leads to the same device, so comparing names would not be enough.
    EXPECT_TRUE(platform::carries_console(pty->slave_path(), on_it));
    EXPECT_TRUE(platform::carries_console(link.string(), on_it));
    EXPECT_FALSE(platform::carries_console(link.string(), elsewhere));
    // Another device, a regular file and a missing path must all give a plain no.
    EXPECT_FALSE(platform::carries_console("/dev/null", on_it));
    EXPECT_FALSE(platform::carries_console((t.root / "active").string(), on_it));
    EXPECT_FALSE(platform::carries_console((t.root / "missing").string(), on_it));

    // The console case has to run first. Both cases share one pty, and bytes left over from the
    // ordinary port would look like a write to the console.
    for (bool console : {true, false}) {
        SCOPED_TRACE(console ? "the system console" : "an ordinary port");
        testing_support::ScriptConsole con;
        // Declared before com1, whose check refers to it, so that it outlives the driver.
        platform::ConsoleFiles files = console ? on_it : elsewhere;
        zuv::SerialDriver com1(link.string(), "COM1", [&](const std::string& path) {
            return platform::carries_console(path, files);
        });
        zuv::SerialDriver com2("/nonexistent/com2", "COM2");
        zuv::Session s(con, com1, com2, "zuvcfg");
        EXPECT_EQ(zuv::COM_change(s, 1), 1);
        std::string text;
        // Rows are joined without a break because the message wraps: the text before the path has
        // 46 characters and the path has 34 even without the temporary folder, which together
        // already fill 80 columns.
        for (int r = 1; r <= 25; ++r) text += con.screen().row_text(r);
        std::string line = "Reading hardware configuration from COM1 ...  ";
        std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        std::string said = link.string() + " carries the system console";
        EXPECT_EQ(text.compare(at + line.size(), said.size(), said) == 0, console) << text;
        // Set in both cases: the console is not opened, and on the ordinary port nothing in this
        // test answers.
        EXPECT_EQ(s.link.read_failed, 1);
        std::uint8_t buf[64];
        // Reads only after data is reported, so the silent console case does not block. Data must
        // arrive exactly when the port is not the console.
        EXPECT_EQ(pty->wait_readable(100) && pty->read_some(buf, sizeof buf) > 0, !console);
    }
}

// --list-ports marks the device of the kernel's console under each name that leads to it.
TEST(PortList, TheSystemConsoleIsMarked) {
    std::string why;
    auto pty = platform::Pty::open(&why);
    ASSERT_TRUE(pty) << why;
    TempTree t;
    fs::create_directories(t.root / "dev/serial/by-id");
    fs::create_symlink(pty->slave_path(), t.root / "dev/ttyS0");
    fs::create_symlink(pty->slave_path(), t.root / "dev/serial/by-id/usb-console-if00");
    std::ofstream(t.root / "dev/ttyS1").put('\n');
    // Both UARTs get a type that is listed, so the mark is the one difference between them.
    for (const char* n : {"ttyS0", "ttyS1"}) {
        fs::create_directories(t.root / "sys" / n);
        std::ofstream(t.root / "sys" / n / "type") << "4\n";
    }
    fs::create_directories(t.root / "sys/console");
    // The listing finds the active list below the sys root it is given, at console/active.
    std::ofstream(t.root / "sys/console/active") << "tty0 ttyS0\n";
    std::string d = (t.root / "dev").string();
    const std::string mark = " (carries the system console, never opened)";
    EXPECT_EQ(platform::list_serial_ports(d, (t.root / "sys").string()),
              (std::vector<std::string>{d + "/serial/by-id/usb-console-if00" + mark,
                                        d + "/ttyS0" + mark, d + "/ttyS1"}));
}

TEST(Options, PortsPathsAndFlags) {
    // COM2 comes from the variable here, while COM1 comes from the option.
    env = {{"ZUVCFG_COM2", "/dev/ttyUSB3"}};
    zuv::Options o = zuv::parse_options({"--com1", "/dev/ttyUSB0", "2", "7"}, getenv_fake);
    EXPECT_EQ(o.com1, "/dev/ttyUSB0");
    EXPECT_EQ(o.com2, "/dev/ttyUSB3");
    EXPECT_EQ(o.port_arg, "2");  // further arguments are ignored
    // The variable is still set, so /x also shows that the option wins. The result is a new
    // Options, so the port argument 2 of the parse before is gone.
    o = zuv::parse_options({"--com2=/x", "--trace", "t.log", "--list-ports"}, getenv_fake);
    EXPECT_EQ(o.com2, "/x");
    EXPECT_EQ(o.trace, "t.log");
    EXPECT_TRUE(o.list_ports);
    EXPECT_FALSE(o.port_arg.has_value());
    // An option without its value and an unknown option are both reported in the error field.
    EXPECT_FALSE(zuv::parse_options({"--com1"}, getenv_fake).error.empty());
    EXPECT_FALSE(zuv::parse_options({"--bogus"}, getenv_fake).error.empty());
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
    // The literal holds two backslashes in a row at each separator; the folder and the .EXE ending
    // are both dropped.
    EXPECT_EQ(zuv::program_name("C:\\\\TOOLS\\\\ZUV.EXE"), "ZUV");
}

}  // namespace
