#pragma once
// Scripts for the tests of platform/web/: what a script returns, and a script that runs when
// the WebAssembly next waits (a key typed, a byte arriving) after a time.
#include <emscripten.h>

#include <string>

namespace web_test {

// The value of the script's last statement as text; "" for none.
inline std::string js(const std::string& code) {
    const char* text = emscripten_run_script_string(code.c_str());
    return text ? text : "";
}

inline int js_int(const std::string& code) {
    return emscripten_run_script_int(code.c_str());
}

// code runs ms milliseconds from now, from the browser's event loop.
inline void js_later(int ms, const std::string& code) {
    emscripten_run_script(
        ("setTimeout(function () { " + code + " }, " + std::to_string(ms) + ")").c_str());
}

// Milliseconds of processor time this process has used (node), for the waits that must
// cost none.
inline double cpu_ms() {
    return emscripten_run_script_int(
               "(function () { var u = process.cpuUsage(); return Math.round((u.user + u.system) / "
               "100); })()") /
           10.0;
}

}  // namespace web_test
