/*
 * Reads wine's setup from three environment variables and repoints a COM port's symlink at a
 * test's terminal. wine_setup() comes first: it yields a WineSetup only when all three are set and
 * no serial device shows under /dev, and map_com() takes its two folders from that value. Both
 * write *why on failure only, so it must point at a string.
 */
#include "tests/e2e/wine.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A serial device of the machine: ttyS (major 4, minors from 64), ttyUSB (188), ttyACM (166).
bool serial_device(const struct stat& st) {
    if (!S_ISCHR(st.st_mode)) return false;
    unsigned major_no = major(st.st_rdev), minor_no = minor(st.st_rdev);
    // Major 4 also holds the virtual consoles, below minor 64: 4:64 counts as serial, 4:1 does
    // not.
    return (major_no == 4 && minor_no >= 64) || major_no == 166 || major_no == 188;
}

// The first serial device of the machine under /dev, or "" when /dev shows none.
std::string serial_device_in_reach() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) == 0 && serial_device(st)) return entry.path();
    }
    return "";
}

}  // namespace

std::optional<WineSetup> wine_setup(std::string* why) {
    WineSetup w{env("ZUV_WINE"), env("ZUV_WINE_PORTS"), env("WINEPREFIX")};
    if (w.wine.empty() || w.ports.empty() || w.prefix.empty()) {
        *why =
            "ZUV_WINE, ZUV_WINE_PORTS and WINEPREFIX are not all set: run scripts/windows_test.sh";
        return std::nullopt;
    }
    if (std::string dev = serial_device_in_reach(); !dev.empty()) {
        *why = dev + " is a serial device of this machine: wine runs only where it is /dev/null";
        return std::nullopt;
    }
    return w;
}

bool map_com(const WineSetup& wine, int n, const std::string& path, std::string* why) {
    const std::string name = "com" + std::to_string(n);
    std::error_code ec;
    const fs::path tty = fs::canonical(path, ec);
    if (ec) {
        *why = path + ": " + ec.message();
        return false;
    }
    const fs::path link = fs::path(wine.ports) / name;
    // create_symlink() fails on a name that exists, so the old link goes first. Removing an absent
    // one is no error.
    fs::remove(link, ec);
    fs::create_symlink(tty, link, ec);
    if (ec) {
        *why = link.string() + ": " + ec.message();
        return false;
    }
    const fs::path dos = fs::path(wine.prefix) / "dosdevices" / name;
    // Resolves the whole chain of links, so a prefix wired to some other folder shows here.
    const fs::path reached = fs::canonical(dos, ec);
    if (ec || reached != tty) {
        *why = dos.string() + " leads to '" + reached.string() + "', not to " + tty.string();
        return false;
    }
    return true;
}

}  // namespace e2e
