// Any bytes as a configuration file, with any --set line after it. A file the checker takes
// is applied to the default record, and the file saved from the result must be taken in turn
// and give back what it saved. Every error shows the file's bytes escaped, and no text made
// for the operator carries a control character.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/config_file.h"

namespace {

void check(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

// A saved file holds line ends, and tabs where a text holds them.
bool printable(const std::string& s, bool file) {
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && !(file && (b == '\n' || b == '\t'))) || b == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuv;
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first line is a --set line, the rest the file.
    std::size_t nl = input.find('\n');
    std::vector<std::string> sets;
    if (nl != std::string::npos) {
        sets.push_back(input.substr(0, nl));
        input.erase(0, nl + 1);
    }
    Script script = check_script("f.cfg", input, sets);
    for (const std::string& e : script.errors) check(printable(e, false), "raw error", e);
    if (!script.ok()) return 0;
    // The checker ran the lines on the default record.
    const ConfigState& st = script.on_default;
    Saved saved = config_text(st, FileHeader{"t", "COM1", input.substr(0, 40), {}});
    check(printable(saved.text, true), "a control byte in a saved file", saved.text);
    Script back = check_script("saved.cfg", saved.text);
    check(back.ok(), "a saved file refused", saved.text + (back.ok() ? "" : back.errors[0]));
    ConfigState file = st;
    apply_script(file, back);
    check(diff_lines(back, file, st).empty() || !saved.warnings.empty(), "saved differently",
          saved.text);
    return 0;
}
