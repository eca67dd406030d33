/*
 * Finds serial ports by their names in /dev and tells by device number whether one carries the
 * kernel's console. The functions without folder arguments pass the real system paths to those
 * that take them. A listing has the by-id links first, then the nodes by kind and number, so an
 * adapter can appear both as a link and as its node. Ports are examined with stat() and not
 * opened.
 */
#include "platform/linux/port_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted_entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw: a missing or unreadable folder gives an empty list, and a
    // failure midway keeps the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A built-in port exists as a device node for every possible UART; the kernel reports the
// UART type, 0 when none answered at boot.
bool has_uart(const fs::path& sys_tty, const std::string& name) {
    std::ifstream in(sys_tty / name / "type");
    int type = 0;
    // A type file that is missing or holds no number counts as no UART.
    return in >> type && type != 0;
}

}  // namespace

std::vector<std::string> list_serial_ports() {
    return list_serial_ports("/dev", "/sys/class/tty");
}

std::vector<std::string> serial_adapters() {
    return serial_adapters("/dev/serial/by-id");
}

std::string builtin_port(int n) {
    // Linux counts from 0, so COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool carries_console(const std::string& path) {
    return carries_console(path, ConsoleFiles{});
}

std::vector<std::string> list_serial_ports(const std::string& dev, const std::string& sys_tty) {
    std::vector<std::string> out = serial_adapters((fs::path(dev) / "serial" / "by-id").string());
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> found;
        for (const auto& name : sorted_entries(dev)) {
            // rfind() from position 0 matches only at the start, and the bare prefix without a
            // number is refused.
            if (name.rfind(prefix, 0) != 0 || name.size() == std::string(prefix).size()) continue;
            if (!std::all_of(name.begin() + static_cast<long>(std::string(prefix).size()),
                             name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (std::string(prefix) == "ttyS" && !has_uart(sys_tty, name)) continue;
            found.push_back(name);
        }
        // ttyS10 after ttyS9
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            // Names here share a prefix and end in digits, so the shorter one has the smaller
            // number; plain text order would put ttyS10 before ttyS9.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const auto& name : found) out.push_back((fs::path(dev) / name).string());
    }
    ConsoleFiles console{(fs::path(sys_tty) / "console" / "active").string(), dev};
    // The mark is added to the path itself, so a marked entry is text to show and no longer a path
    // to open.
    for (auto& port : out)
        if (carries_console(port, console)) port += " (carries the system console, never opened)";
    return out;
}

std::vector<std::string> serial_adapters(const std::string& by_id) {
    std::vector<std::string> out;
    for (const auto& name : sorted_entries(by_id)) out.push_back((fs::path(by_id) / name).string());
    return out;
}

bool carries_console(const std::string& path, const ConsoleFiles& files) {
    struct stat target {};
    // stat() follows links, so a by-id link is judged by the node it leads to. A missing path or a
    // plain file is no console.
    if (stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
    std::ifstream in(files.active);
    for (std::string name; in >> name;) {
        struct stat node {};
        std::string node_path = (fs::path(files.dev) / name).string();
        // st_rdev is the device a node stands for, so two different names for one device match.
        if (stat(node_path.c_str(), &node) == 0 && S_ISCHR(node.st_mode) &&
            node.st_rdev == target.st_rdev)
            return true;
    }
    return false;
}

}  // namespace platform
