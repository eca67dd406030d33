// zuvsim: a simulated ZUV module or JEX encoder on a pseudo-terminal, so that the console
// can be tried, and every test run, without hardware.
//
// Bytes from the console are taken as if they came over a 4800 baud line: each byte ends
// 2.083 ms after the one before, so a frame ends on the simulated line when it would on a
// real one, and replies start from there and go out at the same pace.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "link/framing.h"
#include "platform/clock.h"
#include "platform/pty.h"
#include "sim/adapter.h"
#include "sim/device.h"

namespace {

constexpr long long kByteUs = 2083;  // one byte at 4800 baud, 10 bit times

volatile sig_atomic_t g_stop = 0;
void on_stop(int) {
    g_stop = 1;
}

struct SimOptions {
    sim::Type type = sim::Type::kZuv;
    std::string eeprom, link, log;
    double chatter = 0;
    int late_ms = 0;     // replies start this much later than the device could send them
    int latency_ms = 0;  // the latency timer of a USB serial adapter in front of the console
    int from_ms = 0;     // the faults hold from this long after the start
    int pause_ms = 0;    // a text reply stops this long half-way
    sim::Fault fault = sim::Fault::kNone;
    bool help = false;
};

const char* kUsage =
    "Usage: zuvsim [--type zuv|jex] [--eeprom FILE] [--link PATH] [--log FILE]\n"
    "              [--chatter SECONDS] [--late MS] [--latency MS] [--from MS]\n"
    "              [--pause MS] [--help]\n"
    "              [--silent|--garbage|--truncated|--oversize|--answer-second]\n";

// An option that takes a value shows in the usage as "[--OPTION VALUE".
bool takes_value(const std::string& option) {
    return std::strstr(kUsage, ("[" + option + " ").c_str()) != nullptr;
}

// Empty when the arguments are good; otherwise what is wrong with them.
std::string parse(int argc, char** argv, SimOptions* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--type" && (v = next())) {
            if (std::string(v) == "zuv")
                o->type = sim::Type::kZuv;
            else if (std::string(v) == "jex")
                o->type = sim::Type::kJex;
            else
                return "unknown device type " + std::string(v) + " (zuv or jex)";
        } else if (a == "--eeprom" && (v = next())) {
            o->eeprom = v;
        } else if (a == "--link" && (v = next())) {
            o->link = v;
        } else if (a == "--log" && (v = next())) {
            o->log = v;
        } else if (a == "--chatter" && (v = next())) {
            o->chatter = std::atof(v);
        } else if (a == "--late" && (v = next())) {
            o->late_ms = std::atoi(v);
        } else if (a == "--latency" && (v = next())) {
            o->latency_ms = std::atoi(v);
        } else if (a == "--pause" && (v = next())) {
            o->pause_ms = std::atoi(v);
        } else if (a == "--from" && (v = next())) {
            o->from_ms = std::atoi(v);
        } else if (a == "--help") {
            o->help = true;
        } else if (a == "--silent") {
            o->fault = sim::Fault::kSilent;
        } else if (a == "--garbage") {
            o->fault = sim::Fault::kGarbage;
        } else if (a == "--truncated") {
            o->fault = sim::Fault::kTruncated;
        } else if (a == "--oversize") {
            o->fault = sim::Fault::kOversize;
        } else if (a == "--answer-second") {
            o->fault = sim::Fault::kAnswerSecond;
        } else {
            return takes_value(a) ? a + " needs a value" : "unknown option " + a;
        }
    }
    return "";
}

std::optional<sim::Eeprom> load_eeprom(const SimOptions& o) {
    if (o.eeprom.empty()) return sim::default_eeprom(o.type);
    std::ifstream in(o.eeprom);
    if (!in) return sim::default_eeprom(o.type);
    std::stringstream ss;
    ss << in.rdbuf();
    return sim::from_text(ss.str());
}

void save_eeprom(const std::string& path, const sim::Eeprom& e) {
    if (path.empty()) return;
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << sim::to_text(e);
        if (!out) return;
    }
    std::rename(tmp.c_str(), path.c_str());
}

class Simulator {
  public:
    Simulator(const SimOptions& o, sim::Device dev, platform::Pty& line, FILE* log)
        : opt_(o),
          dev_(std::move(dev)),
          line_(line),
          log_(log),
          t0_(platform::monotonic_us()),
          adapter_(o.latency_ms * 1000LL) {}

    void run();

  private:
    struct Out {
        long long line_us;  // when it ends on the line
        long long at_us;    // when it reaches the console, behind the adapter
        std::uint8_t b;
        bool chatter;
    };
    double ms(long long us) const { return static_cast<double>(us - t0_) / 1000.0; }
    void log_line(const char* dir, long long start, long long end, const std::string& name,
                  const sim::Bytes& bytes);
    void take_input();
    void queue(const sim::Bytes& bytes, long long from_us, bool burst, const char* name);
    // A device that goes into command mode stops its reports, the one on the line included.
    void drop_chatter();
    void send_due();
    // The faults from their moment on.
    bool faulty(long long us) const { return us - t0_ >= opt_.from_ms * 1000LL; }

    const SimOptions& opt_;
    sim::Device dev_;
    platform::Pty& line_;
    FILE* log_;
    long long t0_;
    long long rx_line_us_ = 0;  // when the last received byte ended on the line
    long long tx_free_us_ = 0;  // when the line is free for the next reply
    std::deque<Out> out_;
    long long next_chatter_us_ = 0;
    sim::LatencyTimer adapter_;
};

void Simulator::log_line(const char* dir, long long start, long long end, const std::string& name,
                         const sim::Bytes& bytes) {
    if (!log_) return;
    std::fprintf(log_, "%s %10.3f %10.3f %-20s |", dir, ms(start), ms(end), name.c_str());
    for (auto b : bytes) std::fprintf(log_, " %02X", b);
    std::fprintf(log_, "\n");
    std::fflush(log_);
}

void Simulator::queue(const sim::Bytes& bytes, long long from_us, bool burst, const char* name) {
    if (bytes.empty()) return;
    long long t = std::max(from_us, tx_free_us_);
    long long start = t;
    bool chatter = std::string(name) == "chatter";
    long long pause_us =
        std::string(name) == "text reply" && faulty(t) ? opt_.pause_ms * 1000LL : 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t b = bytes[i];
        if (i == bytes.size() / 2) t += pause_us;
        // a byte is received once its stop bit has ended on the line
        if (!burst) t += kByteUs;
        out_.push_back({t, faulty(t) ? adapter_.hand_over(t) : t, b, chatter});
    }
    tx_free_us_ = t;
    log_line("tx", start, t, name, bytes);
}

void Simulator::drop_chatter() {
    std::erase_if(out_, [](const Out& o) { return o.chatter; });
    tx_free_us_ = out_.empty() ? 0 : out_.back().line_us;
}

bool text_request(const sim::Frame& f) {
    if (!f.checksum_ok || f.bytes[0] != zuv::kMarker) return false;
    return f.bytes[1] == zuv::message_type::kBeaconRequest || f.bytes[1] == zuv::message_type::kMorseRequest;
}

void Simulator::take_input() {
    std::uint8_t buf[512];
    std::size_t n = line_.read_some(buf, sizeof buf);
    if (n == 0) return;
    long long now = platform::monotonic_us();
    for (std::size_t i = 0; i < n; ++i) {
        rx_line_us_ = std::max(now, rx_line_us_) + kByteUs;
        for (const auto& f : dev_.feed(buf[i], rx_line_us_)) {
            long long start = rx_line_us_ - kByteUs * static_cast<long long>(f.bytes.size());
            log_line("rx", start, rx_line_us_, f.name, f.bytes);
            bool burst = false;
            if (faulty(rx_line_us_)) dev_.set_fault(opt_.fault);
            sim::Bytes reply = dev_.answer(f, &burst);
            if (dev_.command_mode()) drop_chatter();
            long long late_us = faulty(rx_line_us_) ? opt_.late_ms * 1000LL : 0;
            queue(reply, rx_line_us_ + late_us, burst,
                  text_request(f) ? "text reply" : "config reply");
            if (dev_.eeprom_changed()) save_eeprom(opt_.eeprom, dev_.eeprom());
        }
    }
}

void Simulator::send_due() {
    long long now = platform::monotonic_us();
    while (!out_.empty() && out_.front().at_us <= now) {
        std::uint8_t b = out_.front().b;
        out_.pop_front();
        if (!line_.write_byte(b)) return;  // a full queue drops the byte, as a line would
    }
}

void Simulator::run() {
    long long chatter_us = static_cast<long long>(opt_.chatter * 1e6);
    next_chatter_us_ = platform::monotonic_us() + chatter_us;
    while (!g_stop) {
        long long now = platform::monotonic_us();
        bool chatter_pending =
            std::any_of(out_.begin(), out_.end(), [](const Out& o) { return o.chatter; });
        if (chatter_us > 0 && !dev_.command_mode() && !chatter_pending && now >= next_chatter_us_) {
            std::string line = dev_.chatter_line();
            queue(sim::Bytes(line.begin(), line.end()), now, false, "chatter");
            next_chatter_us_ = now + chatter_us;
        }
        long long wake = -1;
        if (!out_.empty()) wake = out_.front().at_us;
        if (chatter_us > 0 && !dev_.command_mode())
            wake = wake < 0 ? next_chatter_us_ : std::min(wake, next_chatter_us_);
        int timeout = -1;
        if (wake >= 0) timeout = static_cast<int>(std::max(0LL, (wake - now + 999) / 1000));
        // Replies are paced finer than poll's millisecond: sleep the rest exactly.
        if (!out_.empty() && out_.front().at_us - now < 1000) timeout = 0;
        if (line_.wait_readable(timeout)) take_input();
        if (!out_.empty()) {
            long long due = out_.front().at_us;
            if (due > platform::monotonic_us() && due - platform::monotonic_us() < 1000)
                platform::sleep_until_us(due);
        }
        send_due();
    }
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions opt;
    if (std::string why = parse(argc, argv, &opt); !why.empty()) {
        std::fprintf(stderr, "zuvsim: %s\n%s", why.c_str(), kUsage);
        return 2;
    }
    if (opt.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    auto eeprom = load_eeprom(opt);
    if (!eeprom) {
        std::fprintf(stderr, "zuvsim: %s is not an EEPROM file of zuvsim\n", opt.eeprom.c_str());
        return 2;
    }
    // No log unless asked: started by hand, zuvsim shares its terminal with the console.
    FILE* log = opt.log == "-" ? stderr : nullptr;
    if (!opt.log.empty() && !log && !(log = std::fopen(opt.log.c_str(), "a"))) {
        std::fprintf(stderr, "zuvsim: cannot open %s: %s\n", opt.log.c_str(), std::strerror(errno));
        return 2;
    }
    std::string why;
    auto line = platform::Pty::open(&why);
    if (!line) {
        std::fprintf(stderr, "zuvsim: %s\n", why.c_str());
        return 1;
    }
    const std::string& slave_path = line->slave_path();
    namespace fs = std::filesystem;
    std::error_code ec;
    // The EEPROM file is whole before the link shows that the device is there.
    save_eeprom(opt.eeprom, *eeprom);
    if (!opt.link.empty()) {
        if (fs::is_symlink(opt.link, ec)) fs::remove(opt.link, ec);
        fs::create_symlink(slave_path, opt.link, ec);
        if (ec) {
            std::fprintf(stderr, "zuvsim: cannot make link %s: %s\n", opt.link.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    std::printf("zuvsim: %s on %s\n", opt.type == sim::Type::kJex ? "JEX encoder" : "ZUV module",
                slave_path.c_str());
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Simulator s(opt, sim::Device(*eeprom, opt.from_ms > 0 ? sim::Fault::kNone : opt.fault), *line,
                log);
    s.run();
    if (!opt.link.empty()) fs::remove(opt.link, ec);
    return 0;
}
