/*
 * Runs a program to its end while collecting its two output streams, and offers small helpers to
 * read, write and list the files such runs use. The child inherits standard input, and its state
 * folder is set to the tests' own unless the caller's environment names another. Both pipes are
 * read together, so a program that fills one while the other is idle does not block.
 */
#include "tests/e2e/run_capture.h"

#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/harness.h"

namespace e2e {

Captured run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const std::string state = test_state_home();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // Set after XDG_STATE_HOME, so an entry of env can override it. putenv keeps the pointer
        // itself, which is good here because env outlives the exec.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file and the loop below
    // would not see the streams finish.
    close(out[1]), close(err[1]);
    Captured c;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&c.out, &c.err};
    int open = 2;
    // The 20 seconds limit one silence, not the whole run: each arrival of output starts them
    // again.
    while (open > 0 && poll(fds, 2, 20000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the finished stream no longer wakes the
                // loop while the other goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string write_file(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is flushed before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> out;
    // A folder that cannot be opened gives an empty list, the same as one without files.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> backups_in(const std::string& state_home) {
    return files_in(state_home + "/zuvcfg/backups");
}

}  // namespace e2e
