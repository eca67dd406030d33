// A serial port through Web Serial (bridge.js): opened by its page name (PORT1, ...) at the
// line settings with no flow control, DTR and RTS raised; read from the port's readable
// stream into a queue as bytes come, written to its writable stream. A port that fails while
// open (the adapter pulled: the browser's disconnect, a stream's fatal error) is dead. A port
// inside the page (local_port.h) is opened by its name the same way, and keeps its line
// times on the page's clock.
#include "platform/serial_port.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/web/drained.h"
#include "platform/web/local_port.h"

namespace platform {
namespace {

// clang-format off
// A handle, -1 when the port cannot be opened, -2 when it refuses the settings.
EM_ASYNC_JS(int, js_open, (const char* name, int baud, int data_bits, int parity, int stop_bits), {
    const parities = { 78: "none", 79: "odd", 69: "even" };
    return zuvWeb.openPort(UTF8ToString(name), {
        baudRate: baud, dataBits: data_bits, stopBits: stop_bits,
        parity: parities[parity], flowControl: "none"
    });
});
EM_JS(char*, js_last_error, (), {
    const size = lengthBytesUTF8(zuvWeb.lastError) + 1;
    const ptr = _malloc(size);
    stringToUTF8(zuvWeb.lastError, ptr, size);
    return ptr;
});
EM_ASYNC_JS(void, js_close, (int handle), { await zuvWeb.closePort(handle); });
// What has arrived, up to max bytes; -1 for a dead port with nothing left.
EM_JS(int, js_read, (int handle, std::uint8_t* buf, int max), {
    const bytes = zuvWeb.readPort(handle, max);
    if (bytes === null) return -1;
    HEAPU8.set(bytes, buf);
    return bytes.length;
});
EM_JS(int, js_write, (int handle, int byte), { return zuvWeb.writePort(handle, byte) ? 1 : 0; });
EM_ASYNC_JS(double, js_drain, (int handle), { return zuvWeb.drainPort(handle); });
EM_JS(void, js_flush_input, (int handle), { zuvWeb.flushPortInput(handle); });
EM_ASYNC_JS(int, js_wait, (int handle, int ms), {
    return (await zuvWeb.waitPort(handle, ms)) ? 1 : 0;
});
// clang-format on

// The ports inside the page, by name; their handles count from kLocal.
struct Local {
    std::string name;
    web::LocalPort* port;
};
std::vector<Local>& locals() {
    static std::vector<Local> all;
    return all;
}
constexpr std::intptr_t kLocal = 1 << 20;

web::LocalPort* local_of(std::intptr_t handle) {
    return handle >= kLocal ? locals()[static_cast<std::size_t>(handle - kLocal)].port : nullptr;
}

int find_local(const std::string& name) {
    for (std::size_t i = 0; i < locals().size(); ++i)
        if (locals()[i].name == name) return static_cast<int>(i);
    return -1;
}

// No wait on a port inside the page lasts longer than this without looking again.
constexpr long long kLongestWaitUs = 60'000'000;

// "4800 baud 8N1"
std::string text_of(const LineSettings& line) {
    return std::to_string(line.baud) + " baud " + std::to_string(line.data_bits) + line.parity +
           std::to_string(line.stop_bits);
}

std::string last_error() {
    char* text = js_last_error();
    std::string out = text;
    std::free(text);
    return out;
}

}  // namespace

void web::add_local_port(const std::string& name, LocalPort* port) {
    locals().push_back({name, port});
}

bool SerialPort::open(const std::string& path, const LineSettings& line, std::string* why) {
    close();
    dead_ = false;
    line_ = line;
    line_free_us_ = 0;
    if (int local = find_local(path); local >= 0) {
        fd_ = kLocal + local;
        local_of(fd_)->reset();
        saved_ok_ = true;
        return true;
    }
    int handle = js_open(path.c_str(), line.baud, line.data_bits, line.parity, line.stop_bits);
    if (handle == -2) {
        *why = "cannot set " + path + " to " + text_of(line) + ": " + last_error();
        return false;
    }
    if (handle < 0) {
        *why = "cannot open " + path + ": " + last_error();
        return false;
    }
    fd_ = handle;
    saved_ok_ = true;  // the browser gives the settings back itself when the port closes
    return true;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    if (!dead_) drain();
    if (!local_of(fd_)) js_close(fd());
    fd_ = -1;
    saved_ok_ = false;
}

void SerialPort::mark_dead() {
    dead_ = true;
}

std::size_t SerialPort::read_some(std::uint8_t* buf, std::size_t len) {
    if (fd_ < 0 || dead_ || len == 0) return 0;
    if (web::LocalPort* local = local_of(fd_)) return local->give(buf, len, monotonic_us());
    int n = js_read(fd(), buf, static_cast<int>(std::min<std::size_t>(len, 1 << 20)));
    if (n < 0) {
        mark_dead();
        return 0;
    }
    return static_cast<std::size_t>(n);
}

void SerialPort::write_byte(std::uint8_t b) {
    // A port that is closed or gone takes the byte's line time all the same, so that it
    // behaves in every way as a port where nothing answers.
    long long per_char = 1000000LL * line_.bits_per_char() / line_.baud;
    line_free_us_ = std::max(line_free_us_, monotonic_us()) + per_char;
    if (fd_ < 0 || dead_) return;
    if (web::LocalPort* local = local_of(fd_))
        local->take(b, line_free_us_);
    else if (!js_write(fd(), b))
        mark_dead();
}

bool SerialPort::wait_writable(long) {
    return fd_ >= 0 && !dead_;
}

void SerialPort::drain() {
    if (fd_ >= 0 && !dead_ && !local_of(fd_)) {
        // The stream takes the bytes when the WebAssembly yields: they leave the line from then.
        double free_ms = js_drain(fd());
        if (free_ms < 0)
            mark_dead();
        else
            line_free_us_ = std::max(line_free_us_, static_cast<long long>(free_ms * 1000.0));
    }
    while (!sleep_until_us(line_free_us_)) {
    }
    web::note_drained(line_free_us_);
}

int SerialPort::wait_readable(int, int timeout_ms) {
    if (fd_ < 0 || dead_) return kPortReady;
    web::LocalPort* local = local_of(fd_);
    if (!local) return js_wait(fd(), timeout_ms) ? kPortReady : 0;
    long long now = monotonic_us();
    long long deadline = now + timeout_ms * 1000LL;
    while (true) {
        long long next = local->next_us();
        if (next >= 0 && next <= now) return kPortReady;
        if (timeout_ms >= 0 && now >= deadline) return 0;
        long long until = timeout_ms < 0 ? now + kLongestWaitUs : deadline;
        sleep_until_us(next >= 0 ? std::min(next, until) : until);
        now = monotonic_us();
    }
}

void SerialPort::flush_input() {
    if (fd_ < 0 || dead_) return;
    web::LocalPort* local = local_of(fd_);
    if (!local) return js_flush_input(fd());
    std::uint8_t scratch[256];
    while (local->give(scratch, sizeof scratch, monotonic_us()) > 0) {
    }
}

}  // namespace platform
