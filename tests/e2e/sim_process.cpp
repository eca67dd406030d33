/*
 * Starts zuvsim as a child process with its link, frame log and EEPROM file in one new folder, and
 * reads those files back for the test. The constructor returns once the link exists or five
 * seconds have passed, so a simulator that failed to start shows up only when a test uses it.
 * Nothing read is cached: each query parses the file as it stands, and the waits repeat a query
 * until its count is reached.
 */
#include "tests/e2e/sim_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// Polls a condition that a file on disk will meet, with a deadline.
template <class F>
bool poll_for(F f, int ms) {
    long deadline = now_ms() + ms;
    // The condition is tried before the clock is looked at, so even a wait of 0 ms tests it once.
    while (!f()) {
        if (now_ms() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

std::string temp_dir() {
    char tmpl[] = "/tmp/zuvtest.XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
    dir_ = temp_dir();
    link_ = dir_ + "/tty";
    log_ = dir_ + "/sim.log";
    eeprom_ = dir_ + "/eeprom";
    std::vector<std::string> argv = {zuvsim_path(), "--link",   link_,  "--log",
                                     log_,          "--eeprom", eeprom_};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execv(a[0], a.data());
        // Reached only when execv fails; _exit leaves the test program's exit handlers and copied
        // output buffers alone.
        _exit(127);
    }
    poll_for(
        [&] {
            struct stat st {};
            // lstat looks at the link itself, whatever its target.
            return lstat(link_.c_str(), &st) == 0;
        },
        5000);
}

SimProcess::~SimProcess() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Clearing pid_ lets a test stop the simulator early and the destructor call this again without
// effect.
void SimProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
}

std::vector<LogLine> SimProcess::log() const {
    std::vector<LogLine> out;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        LogLine l;
        // Lines without a direction and two times are skipped.
        if (!(ls >> l.dir >> l.start_ms >> l.end_ms)) continue;
        std::string rest;
        std::getline(ls, rest);
        auto bar = rest.find('|');
        // The rest of a line such as " chatter | 06" gives the name "chatter" and the hex "06";
        // without a bar all of it is the name.
        l.name = rest.substr(0, bar);
        l.name.erase(0, l.name.find_first_not_of(' '));
        l.name.erase(l.name.find_last_not_of(' ') + 1);
        if (bar != std::string::npos) l.hex = rest.substr(bar + 2);
        out.push_back(l);
    }
    return out;
}

std::vector<LogLine> SimProcess::received() const {
    std::vector<LogLine> out;
    for (auto& l : log())
        if (l.dir == "rx") out.push_back(l);
    return out;
}

bool SimProcess::wait_frames(std::size_t n, int ms) const {
    return poll_for([&] { return received().size() >= n; }, ms);
}

std::size_t SimProcess::sent(const std::string& name) const {
    std::size_t n = 0;
    for (auto& l : log())
        if (l.dir == "tx" && l.name == name) ++n;
    return n;
}

bool SimProcess::wait_sent(const std::string& name, std::size_t n, int ms) const {
    return poll_for([&] { return sent(name) >= n; }, ms);
}

std::string SimProcess::eeprom_text() const {
    std::ifstream in(eeprom_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace e2e
