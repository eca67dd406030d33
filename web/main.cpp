// The page's entry: the console's start-up as cli/main.cpp runs it, on the page's
// console and the ports the browser has granted. What the page asked for before it started
// (page.js) comes as the options a command line would give: "Try it" puts the simulated
// device on COM1 (--com1 SIM), and Save, Load, Compare and Apply run --save, --load, --diff
// and --apply with the file the operator picked. When the session ends the page says so.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/apply.h"
#include "cli/modes.h"
#include "cli/options.h"
#include "console/session.h"
#include "files/backups.h"
#include "link/driver.h"
#include "platform/files.h"
#include "platform/port_list.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "web/settings_view.h"
#include "web/sim_port.h"

#ifndef ZUVCFG_VERSION
#define ZUVCFG_VERSION "0"
#endif

namespace {

// clang-format off
EM_JS(void, js_session_ended, (int status, const char* why), {
    zuvPage.ended(status, UTF8ToString(why));
});
// A field of the page's request: "try" (zuv, jex or ""), "eeprom" (the simulated device's
// EEPROM as it was kept, or ""), "mode" (--save, --load, --diff, --apply or ""), "file"
// (where the picked file is in the page's file system).
EM_JS(char*, js_request, (const char* field), {
    const text = String(zuvPage.request[UTF8ToString(field)] || "");
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
EM_JS(void, js_keep_sim_eeprom, (const char* text), { zuvPage.keepSimEeprom(UTF8ToString(text)); });
// clang-format on

constexpr const char* kName = "zuvcfg";
// Where --save writes in the page; each file made there goes to the operator as a download.
constexpr const char* kSaved = "/saved";

std::string request(const char* field) {
    char* text = js_request(field);
    std::string out = text;
    std::free(text);
    return out;
}

const char* get_env(const char* name) {
    return std::getenv(name);
}

// The command line of what the page asked for.
std::vector<std::string> arguments(bool tried) {
    std::vector<std::string> args;
    if (tried) args = {"--com1", "SIM"};
    std::string mode = request("mode");
    if (mode == "--save") {
        ::mkdir(kSaved, 0755);
        args.insert(args.end(), {"--save", kSaved});
    } else if (!mode.empty()) {
        args.insert(args.end(), {mode, request("file")});
    }
    return args;
}

// The session on the page's console; its exit status, and in *why what ended it otherwise.
int run(const zuv::Options& opt, const zuv::Script* load, std::string* why) {
    auto console = platform::open_terminal(why);
    if (!console) return 1;
    zuv::SerialDriver com1(opt.com1, "COM1"), com2(opt.com2, "COM2");
    zuv::Session session(*console, com1, com2, kName);
    session.backups = zuv::backups_of(opt, ZUVCFG_VERSION);
    session.port_paths = {opt.com1, opt.com2};
    try {
        session.start(nullptr);
        if (load) zuv::load_into(session.st, *load);
        // The settings view is told the state at each prompt.
        while (true) {
            web::publish_settings(session.st);
            session.step();
        }
    } catch (const platform::ProgramExit& e) {
        return e.status;
    } catch (const std::exception& e) {
        *why = e.what();
    }
    return 1;
}

// Every file that --save made, downloaded as written.
int download_saved(std::string* why) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kSaved, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!platform::save_file(entry.path().string(), text.str(), why)) return 2;
    }
    return 0;
}

int run_page(const zuv::Options& opt, std::string* why) {
    if (!opt.error.empty()) {
        *why = opt.error;
        return 2;
    }
    if (zuv::apply_mode(opt)) return zuv::run_apply(opt, kName, ZUVCFG_VERSION);
    if (zuv::headless_mode(opt)) {
        int status = zuv::run_headless(opt, kName, ZUVCFG_VERSION);
        if (status == 0 && opt.file_mode == "--save") status = download_saved(why);
        return status;
    }
    std::optional<zuv::Script> load;
    if (opt.file_mode == "--load" && !(load = zuv::check_load(opt, kName))) return 2;
    return run(opt, load ? &*load : nullptr, why);
}

// "Try it": the simulated device on the port SIM, its EEPROM as the page kept it.
std::unique_ptr<web::SimPort> simulated(const std::string& tried) {
    sim::Type type = tried == "jex" ? sim::Type::kJex : sim::Type::kZuv;
    std::optional<sim::Eeprom> kept = sim::from_text(request("eeprom"));
    auto port = std::make_unique<web::SimPort>(
        kept ? *kept : sim::default_eeprom(type),
        [](const std::string& text) { js_keep_sim_eeprom(text.c_str()); });
    platform::web::add_local_port("SIM", port.get());
    return port;
}

int start(std::string* why) {
    platform::take_standard_descriptors();
    std::string tried = request("try");
    std::unique_ptr<web::SimPort> sim = tried.empty() ? nullptr : simulated(tried);
    zuv::Options opt =
        zuv::parse_options(arguments(sim != nullptr), get_env, platform::serial_adapters());
    return run_page(opt, why);
}

}  // namespace

int main() {
    std::string why;
    int status = 1;
    try {
        status = start(&why);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unexpected error";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    js_session_ended(status, why.c_str());
    return status;
}
