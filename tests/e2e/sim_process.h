#pragma once
// zuvsim run beside a test: started on its own pseudo-terminal with a link in a fresh
// temporary folder, its frame log read back as it grows, stopped with SIGTERM.
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct LogLine {
    std::string dir;  // "rx" or "tx"
    double start_ms, end_ms;
    std::string name;
    std::string hex;
};

class SimProcess {
  public:
    explicit SimProcess(const std::vector<std::string>& args = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& link() const { return link_; }
    const std::string& eeprom() const { return eeprom_; }
    std::vector<LogLine> log() const;
    std::vector<LogLine> received() const;  // rx lines only
    // Waits until the device has received n frames.
    bool wait_frames(std::size_t n, int ms = 5000) const;
    // How many replies of that name ("chatter", ...) the device has sent; a wait for n.
    std::size_t sent(const std::string& name) const;
    bool wait_sent(const std::string& name, std::size_t n, int ms = 5000) const;
    std::string eeprom_text() const;
    pid_t pid() const { return pid_; }
    void stop();

  private:
    std::string dir_, link_, log_, eeprom_;
    pid_t pid_ = -1;
};

std::string temp_dir();

}  // namespace e2e
