#include "cli/monitor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "link/device.h"
#include "link/driver.h"
#include "platform/process.h"

namespace zuv {
namespace {

// A line left without its end shows once the line has been quiet this long.
constexpr int kQuietMs = 500;

bool printable(byte b) {
    return (b >= 0x20 && b < 0x7F) || b == '\t';
}

int hex_digit(byte b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

std::string hex_of(std::span<const byte> bytes) {
    std::string s = "[hex]";
    char buf[4];
    for (byte b : bytes) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        s += buf;
    }
    return s;
}

// The mark after a sentence: empty when its checksum, the XOR of the bytes between '$'
// and '*', matches the two hex digits after '*'.
std::string sentence_mark(std::span<const byte> line) {
    std::size_t n = line.size();
    if (n < 4 || line[n - 3] != '*') return " [no checksum]";
    int hi = hex_digit(line[n - 2]), lo = hex_digit(line[n - 1]);
    byte sum = 0;
    for (std::size_t i = 1; i + 3 < n; ++i) sum ^= line[i];
    if (hi >= 0 && lo >= 0 && hi * 16 + lo == sum) return {};
    char buf[40];
    std::snprintf(buf, sizeof buf, " [bad checksum, expected %02X]", sum);
    return buf;
}

long long utc_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string cannot_write_output(int reason) {
    return std::string("cannot write standard output: ") +
           (reason != 0 ? std::strerror(reason) : "a write failed");
}

std::string utc_stamp(long long utc_ms) {
    using namespace std::chrono;
    sys_time<milliseconds> t{milliseconds(utc_ms)};
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss hms{t - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()),
                  int(hms.subseconds().count()));
    return buf;
}

std::string shown_line(std::span<const byte> line) {
    for (byte b : line)
        if (!printable(b)) return hex_of(line);
    std::string text(line.begin(), line.end());
    if (!line.empty() && line[0] == '$') text += sentence_mark(line);
    return text;
}

std::string MonitorLines::feed(std::span<const byte> bytes, long long utc_ms) {
    std::string out;
    for (byte b : bytes) {
        bool lf_of_crlf = b == '\n' && after_cr_;
        after_cr_ = b == '\r';
        if (lf_of_crlf) continue;
        if (b == '\r' || b == '\n') {
            out += flush(utc_ms);
            continue;
        }
        line_.push_back(b);
        if (line_.size() >= kMaxLine) out += flush(utc_ms);
    }
    return out;
}

std::string MonitorLines::flush(long long utc_ms) {
    if (line_.empty()) return {};
    std::string out = utc_stamp(utc_ms) + " " + shown_line(line_) + "\n";
    line_.clear();
    return out;
}

namespace {

// One watch of the line and where its lines go.
struct Watch {
    SerialDriver& port;
    std::FILE* out;
    std::FILE* err;
    const std::string& name;
    MonitorLines lines;
    std::optional<int> ended;  // the exit status, once the watch is over

    // A line is seen when it comes, also through a pipe. One that out does not take ends the
    // watch: quietly with 0 where the reader of a pipe is gone, as a stop would; otherwise
    // with 2 and the reason, told here, where it is known.
    void show(const std::string& text) {
        if (text.empty() || ended) return;
        errno = 0;
        if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return;
        int reason = errno;
        std::clearerr(out);  // told once, here
        ended = reason == EPIPE ? 0 : 2;
        if (reason != EPIPE)
            std::fprintf(err, "%s: %s\n", name.c_str(), cannot_write_output(reason).c_str());
    }

    // Everything the port holds is taken at once: what waits in the device is never dropped.
    void take() {
        byte buf[4096];
        std::size_t n = port.read_some(buf, sizeof buf);
        show(lines.feed(std::span<const byte>(buf, n), utc_now_ms()));
        if (n > 0 || !port.gone()) return;
        show(lines.flush(utc_now_ms()));
        if (ended) return;
        std::fprintf(err, "%s: the device is gone\n", name.c_str());
        ended = 1;
    }
};

// Standard input is read and dropped; true at its end.
bool input_ended() {
    byte buf[256];
    return platform::read_stdin(buf, sizeof buf) == 0;
}

}  // namespace

int run_monitor(SerialDriver& port, bool reset, std::FILE* out, std::FILE* err,
                const std::string& name) {
    platform::hold_stop_signals();
    // A terminal on standard input is the operator's, who stops with Ctrl-C; anything else
    // ends the watch at its end.
    int input = platform::stdin_is_terminal() ? -1 : platform::stdin_fd();
    if (reset) {
        platform::SteadyClock clock;
        reset_device(port, clock, AfterReset::kWatch);
        std::fprintf(err, "%s: sent the reset message\n", name.c_str());
    }
    Watch watch{port, out, err, name, {}, {}};
    while (!watch.ended && !platform::stop_requested()) {
        int ready = port.wait_readable(input, watch.lines.pending() ? kQuietMs : -1);
        if (ready == 0) {
            if (!platform::stop_requested()) watch.show(watch.lines.flush(utc_now_ms()));
            continue;
        }
        if ((ready & platform::SerialPort::kOtherReady) && input_ended()) break;
        if (ready & platform::SerialPort::kPortReady) watch.take();
    }
    watch.show(watch.lines.flush(utc_now_ms()));
    return watch.ended.value_or(0);
}

}  // namespace zuv
