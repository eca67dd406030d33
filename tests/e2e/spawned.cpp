/*
 * Runs a program in the background with its output going to files, and collects how it ended. The
 * child's files and environment are set up between fork and execv, and wait() reaps it once and
 * then reads the files.
 */
#include "tests/e2e/spawned.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Spawned::Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    : dir_(temp_dir()) {
    std::string out = dir_ + "/out", err = dir_ + "/err";
    const std::string state = test_state_home();
    pid_ = fork();
    if (pid_ == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0), dup2(o, 1), dup2(e, 2);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // Comes after the setenv, so that an XDG_STATE_HOME in env wins. putenv keeps the pointer
        // it is given, hence the copy.
        for (const std::string& v : env) putenv(strdup(v.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

Spawned::~Spawned() {
    // A program still running is killed almost at once, before its folder goes.
    if (pid_ > 0) wait(0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Ended Spawned::wait(int ms) {
    Ended e;
    // A second wait returns the defaults: status -1 and no output.
    if (pid_ <= 0) return e;
    long deadline = now_ms() + ms;
    int st = 0;
    while (waitpid(pid_, &st, WNOHANG) != pid_) {
        if (now_ms() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // After the SIGKILL above, status stays -1 and signal is 9.
    if (WIFEXITED(st)) e.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) e.signal = WTERMSIG(st);
    e.out = file_text(dir_ + "/out");
    e.err = file_text(dir_ + "/err");
    return e;
}

}  // namespace e2e
