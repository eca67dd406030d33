#include "cli/apply.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/dialogue.h"
#include "files/backups.h"
#include "files/config_file.h"
#include "link/device.h"
#include "link/driver.h"
#include "link/framing.h"
#include "link/transfer.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace zuv {
namespace {

// One device and where to look for it: COM1, or COM2, or both in turn (port 0).
struct Unit {
    std::string label;
    std::string com1, com2;
    int16 port = 1;
    std::string com1_name = "COM1";  // a --port unit's trace names its path
};

std::vector<Unit> units_of(const Options& opt) {
    std::vector<Unit> units;
    for (const std::string& path : opt.ports)
        units.push_back({port_label(path, path), path, "/nonexistent", 1, path});
    if (!units.empty()) return units;
    long port = opt.port_arg ? read_port_argument(opt.port_arg->c_str()) : -1;
    if (port == 1) return {{port_label("COM1", opt.com1), opt.com1, opt.com2, 1}};
    if (port == 2) return {{port_label("COM2", opt.com2), opt.com1, opt.com2, 2}};
    return {{"COM1 or COM2", opt.com1, opt.com2, 0}};
}

enum class Outcome { kUpToDate, kWritten, kFailed, kInterrupted };

// Columns of the terminal on standard error, 80 when it does not say.
std::size_t terminal_width() {
    int cols = platform::stderr_columns();
    return cols > 0 ? static_cast<std::size_t>(cols) : 80;
}

// The units' lines. On a terminal each is redrawn in place as its unit goes on; otherwise
// only the last state of each is printed, once all are done.
class Board {
  public:
    Board(const std::vector<Unit>& units, bool live)
        : live_(live), width_(live ? terminal_width() : 0) {
        for (const Unit& u : units) lines_.push_back(u.label + ": waiting");
        if (live_) draw(false, width_);
    }
    void set(std::size_t i, const std::string& state, const std::string& label) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_[i] = label + ": " + state;
        if (live_) draw(true, width_);
    }
    // The last state of each line; on a terminal, whole now that nothing is redrawn.
    void finish(FILE* out) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (live_) return draw(true, 0);
        for (const std::string& l : lines_) std::fprintf(out, "%s\n", l.c_str());
    }

  private:
    // A line wider than the terminal would wrap and the next redraw land a row off, so
    // while redrawing each is cut to the width (0: not cut).
    void draw(bool again, std::size_t width) {
        if (again) std::fprintf(stderr, "\033[%zuA\033[J", lines_.size());
        for (const std::string& l : lines_) {
            std::string shown = width ? l.substr(0, width - 1) : l;
            std::fprintf(stderr, "\r%s\n", shown.c_str());
        }
        std::fflush(stderr);
    }
    bool live_;
    std::size_t width_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The backups of a run, written by each unit right after its read, one at a time.
struct BackupDesk {
    Backups backups;
    std::mutex mutex;
    BackupResult write(const ConfigState& st, const FileHeader& h) {
        std::lock_guard<std::mutex> lock(mutex);
        return backup_after_read(backups, st, h);
    }
};

// A stop signal has come: what has not begun is not begun.
bool interrupted() {
    return platform::stop_signal() != 0;
}

// Everything one unit works on; nothing in it is shared with another unit but the board and
// the backups.
class Job {
  public:
    Job(const Unit& u, const Script& script, bool reset, Board& board, std::size_t index,
        BackupDesk& desk, Trace* trace)
        : unit_(u), script_(script), reset_(reset), board_(board), index_(index), desk_(desk) {
        com1_.set_trace(trace);
        com2_.set_trace(trace);
    }
    // The backup of what the device held when it was read, if one was written or failed.
    const BackupResult& backup() const { return backup_; }

    Outcome run() {
        Outcome o = apply();
        if (reset_ && answered_) send_reset();
        tell(o == Outcome::kFailed        ? "FAILED: " + why_
             : o == Outcome::kInterrupted ? "interrupted, not written"
             : o == Outcome::kUpToDate    ? "done, up to date"
                                          : "done, written and confirmed");
        return o;
    }

  private:
    void tell(const std::string& state) { board_.set(index_, state, label_); }

    bool read() {
        tell("reading");
        Found found = find_device(Transfer{link_, held_, clock_}, unit_.port);
        if (!found.answered()) {
            why_ = found.why.empty() ? read_failure(found.failure) : found.why;
            return false;
        }
        port_ = found.comport;
        // A search is over: the line names the port the device is on.
        if (unit_.port == 0)
            label_ =
                port_label("COM" + std::to_string(port_), port_ == 1 ? unit_.com1 : unit_.com2);
        return answered_ = true;
    }

    // What the device held when it was read, kept as its backup.
    void back_up() {
        std::string path = port_ == 1 ? unit_.com1 : unit_.com2;
        backup_ = desk_.write(
            held_, FileHeader{"", "COM" + std::to_string(port_), path, platform::utc_now()});
    }

    Outcome apply() {
        if (interrupted()) return Outcome::kInterrupted;
        if (!read()) return Outcome::kFailed;
        ConfigState want = held_;
        apply_script(want, script_);
        if (want.type != held_.type) {
            back_up();
            why_ = std::string("the device is a ") + type_name(held_.type) + ", " + script_.name +
                   " is for a " + type_name(want.type) + "; nothing written";
            return Outcome::kFailed;
        }
        bool up_to_date = differing_items(want, held_).empty();
        if (up_to_date || interrupted()) {
            back_up();
            return up_to_date ? Outcome::kUpToDate : Outcome::kInterrupted;
        }
        return write(want);
    }

    // Just before the image, once the wait after the attention message is over. A text that
    // went on after a pause shows only now: then the read was not whole, and nothing is
    // written. Otherwise the backup is kept before the first byte that changes the device,
    // so that a program killed in the middle of the write leaves what restores it; a signal
    // from then on waits for the write and its read-back to end.
    bool ready_to_write() {
        Reply more;
        if (more.take(*link_.port) > 0) {
            why_ = read_failure(ReadResult::kTextShort);
            return false;
        }
        back_up();
        stopped_ = interrupted();
        return !stopped_;
    }

    // As PERM: the write, then the read-back that confirms it.
    Outcome write(const ConfigState& want) {
        WriteHow how{[this](WriteStep step) { tell(step_name(step)); },
                     [this] { return ready_to_write(); }};
        WriteOutcome out = write_device(link_, clock_, want, how);
        if (out.what == WriteOutcome::What::kNotBegun)
            return stopped_ ? Outcome::kInterrupted : Outcome::kFailed;
        if (out.confirmed()) return Outcome::kWritten;
        why_ = "write not confirmed: " + not_confirmed(out);
        return Outcome::kFailed;
    }

    // As the RESET command: the device transmits again.
    void send_reset() { reset_device(*link_.port, clock_); }

    const Unit& unit_;
    std::string label_ = unit_.label;
    const Script& script_;
    bool reset_;
    Board& board_;
    std::size_t index_;
    BackupDesk& desk_;
    SerialDriver com1_{unit_.com1, unit_.com1_name}, com2_{unit_.com2, "COM2"};
    Link link_{com1_, com2_};
    platform::SteadyClock clock_;
    ConfigState held_;
    bool answered_ = false;
    bool stopped_ = false;  // a stop signal came before the write began
    int16 port_ = 1;        // the port the device answered on
    std::string why_;
    BackupResult backup_;
};

std::string signal_name(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
#ifdef SIGHUP
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
#endif
        default:
            return "signal " + std::to_string(sig);
    }
}

std::string summary(const std::vector<Outcome>& outcomes) {
    int counts[4] = {};
    for (Outcome o : outcomes) ++counts[static_cast<int>(o)];
    std::size_t n = outcomes.size();
    std::string s = std::to_string(n) + (n == 1 ? " unit: " : " units: ") +
                    std::to_string(counts[1]) + " written and confirmed, " +
                    std::to_string(counts[0]) + " up to date, " + std::to_string(counts[2]) +
                    " failed";
    if (int sig = platform::stop_signal())
        s += ", " + std::to_string(counts[3]) + " interrupted (" + signal_name(sig) + ")";
    return s;
}

// 0 every unit up to date or written and confirmed, 1 any failed; 128 and the signal's number
// when a stop signal came, as a shell tells a program that a signal ended.
int exit_status(const std::vector<Outcome>& outcomes) {
    if (int sig = platform::stop_signal()) return 128 + sig;
    for (Outcome o : outcomes)
        if (o == Outcome::kFailed) return 1;
    return 0;
}

}  // namespace

bool apply_mode(const Options& opt) {
    return opt.file_mode == "--apply";
}

int run_apply(const Options& opt, const std::string& name, const std::string& version,
              Trace* trace) {
    Script script = read_script(opt.file, opt.sets);
    for (const std::string& e : script.errors) std::fprintf(stderr, "%s\n", e.c_str());
    for (const std::string& w : script.warnings)
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), w.c_str());
    if (!script.ok()) return 2;
    for (const std::string& w : file_advice(script))
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), w.c_str());

    std::vector<Unit> units = units_of(opt);
    Board board(units, platform::stderr_is_terminal());
    std::vector<Outcome> outcomes(units.size(), Outcome::kFailed);
    std::vector<BackupResult> backups(units.size());
    BackupDesk desk{backups_of(opt, version), {}};
    platform::catch_stop_signals();
    auto run_unit = [&](std::size_t i) {
        Job job(units[i], script, opt.reset, board, i, desk, trace);
        outcomes[i] = job.run();
        backups[i] = job.backup();
    };
    // One unit needs no thread of its own, and a build without threads (the page) has one.
    if (units.size() == 1) {
        run_unit(0);
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < units.size(); ++i) threads.emplace_back(run_unit, i);
        for (std::thread& t : threads) t.join();
    }
    board.finish(stdout);
    // Told now that no line is redrawn.
    for (const BackupResult& b : backups) {
        if (!b.path.empty()) std::fprintf(stderr, "%s: backup %s\n", name.c_str(), b.path.c_str());
        if (!b.warning.empty())
            std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), b.warning.c_str());
    }
    std::printf("%s\n", summary(outcomes).c_str());
    return exit_status(outcomes);
}

}  // namespace zuv
