// The ports of the page: those the browser has granted it, named PORT1, PORT2, ... in the
// order the page first saw them (bridge.js), with the adapter's USB ids where it has them.
// Another port is granted through the page's "Connect a device".
#include "platform/port_list.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform {
namespace {

// clang-format off
// One line per granted port: its name, or with details its description.
EM_ASYNC_JS(char*, js_ports, (int details), {
    const ports = await zuvWeb.refreshPorts();
    const text = ports.map((p) => (details ? p.text : p.name)).join('\n');
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
// clang-format on

std::vector<std::string> ports(bool details) {
    char* text = js_ports(details ? 1 : 0);
    std::vector<std::string> out;
    std::string all = text;
    std::free(text);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

std::vector<std::string> list_serial_ports() {
    return ports(true);
}

// Every granted port is an adapter: COM1 defaults to the first, COM2 to the second.
std::vector<std::string> serial_adapters() {
    return ports(false);
}

std::string builtin_port(int n) {
    return "PORT" + std::to_string(n);
}

// The page's console is the page itself, never a serial port.
bool carries_console(const std::string&) {
    return false;
}

}  // namespace platform
