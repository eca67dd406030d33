#pragma once
// A program run to its end with standard output and standard error captured, for the modes
// that touch no terminal.
#include <string>
#include <vector>

namespace e2e {

struct Captured {
    int status = -1;  // exit status, or -1 when it did not exit
    std::string out, err;
};

Captured run_capture(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env = {});

// A whole file as text ("" when it cannot be read), and a file written whole: its path.
std::string read_file(const std::string& path);
std::string write_file(const std::string& path, const std::string& text);
// The paths of a folder's files, sorted; and those of a state home's backups folder.
std::vector<std::string> files_in(const std::string& folder);
std::vector<std::string> backups_in(const std::string& state_home);

}  // namespace e2e
