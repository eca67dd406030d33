// The page's entry: the console's start-up as console/main.cpp runs it with no arguments,
// on the page's console and the ports the browser has granted; when the session ends the
// page says so (page.js).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "console/backups.h"
#include "console/options.h"
#include "console/session.h"
#include "link/driver.h"
#include "platform/port_list.h"
#include "platform/process.h"
#include "platform/terminal.h"

#ifndef ZUVCFG_VERSION
#define ZUVCFG_VERSION "0"
#endif

namespace {

// clang-format off
EM_JS(void, js_session_ended, (int status, const char* why), {
    zuvPage.ended(status, UTF8ToString(why));
});
// clang-format on

const char* get_env(const char* name) {
    return std::getenv(name);
}

// The session on the page's console; its exit status, and in *why what ended it otherwise.
int run(const zuv::Options& opt, std::string* why) {
    auto console = platform::open_terminal(why);
    if (!console) return 1;
    zuv::SerialDriver SERIAL1(opt.com1, "COM1"), SERIAL2(opt.com2, "COM2");
    zuv::Session session(*console, SERIAL1, SERIAL2, "zuvcfg");
    session.backups = zuv::backups_of(opt, ZUVCFG_VERSION);
    session.port_paths = {opt.com1, opt.com2};
    try {
        session.start(nullptr);
        session.run();
    } catch (const platform::ProgramExit& e) {
        return e.status;
    } catch (const std::exception& e) {
        *why = e.what();
    }
    return 1;
}

}  // namespace

int main() {
    platform::take_standard_descriptors();
    zuv::Options opt = zuv::parse_options({}, get_env, platform::serial_adapters());
    std::string why;
    int status = run(opt, &why);
    js_session_ended(status, why.c_str());
    return status;
}
