#pragma once
// A program started in the background with standard output and standard error going to
// files, so that a test can signal it while it runs and read what it printed after.
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct Ended {
    int status = -1;  // exit status, or -1 when a signal ended it
    int signal = 0;   // the signal that ended it
    std::string out, err;
};

class Spawned {
  public:
    // env: NAME=VALUE entries added to the program's environment, whose XDG_STATE_HOME is
    // test_state_home() unless env gives another.
    Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Spawned();
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end (killing it with SIGKILL once ms have passed) and reads its output.
    Ended wait(int ms = 30000);

  private:
    std::string dir_;
    pid_t pid_ = -1;
};

}  // namespace e2e
