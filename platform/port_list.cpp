/*
 * Lists serial ports found under dev: by-id links first, then ttyUSB, ttyACM and ttyS nodes, each
 * kind in order of number. Names are filtered by prefix and digits, and a ttyS must also show a
 * UART type under sys_tty.
 */
#include "platform/port_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted_entries(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors land in ec and end the loop, so a machine without a by-id folder simply adds no
    // links.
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
    // If the file cannot be read, the extraction fails and the port is left out.
    return in >> type && type != 0;
}

}  // namespace

std::vector<std::string> list_serial_ports(const std::string& dev, const std::string& sys_tty) {
    std::vector<std::string> out;
    for (const auto& name : sorted_entries(fs::path(dev) / "serial" / "by-id"))
        out.push_back((fs::path(dev) / "serial" / "by-id" / name).string());
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> found;
        for (const auto& name : sorted_entries(dev)) {
            // The name must begin with the prefix and go on after it: "ttyS" alone is refused.
            if (name.rfind(prefix, 0) != 0 || name.size() == std::string(prefix).size()) continue;
            if (!std::all_of(name.begin() + static_cast<long>(std::string(prefix).size()),
                             name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (std::string(prefix) == "ttyS" && !has_uart(sys_tty, name)) continue;
            found.push_back(name);
        }
        // ttyS10 after ttyS9
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            // Length decides first, which orders digits by value as long as they have no leading
            // zeros.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const auto& name : found) out.push_back((fs::path(dev) / name).string());
    }
    return out;
}

}  // namespace platform
