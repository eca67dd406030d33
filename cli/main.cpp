// zuvcfg: the configuration console of the ZUV module and the JEX encoder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/apply.h"
#include "cli/modes.h"
#include "cli/monitor.h"
#include "cli/options.h"
#include "files/backups.h"
#include "console/dialogue.h"
#include "console/session.h"
#include "link/driver.h"
#include "link/trace.h"
#include "link/transfer.h"
#include "platform/line_console.h"
#include "platform/port_list.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/config_screen.h"

#ifndef ZUVCFG_VERSION
#define ZUVCFG_VERSION "0"
#endif

namespace {

const char* get_env(const char* name) {
    return std::getenv(name);
}

int run(const zuv::Options& opt, const std::string& name, const zuv::Script* load,
        zuv::Trace* trace) {
    std::string why;
    bool plain = opt.plain || (!opt.screen && platform::lines_by_default());
    std::unique_ptr<platform::Console> console;
    if (plain)
        console = std::make_unique<platform::LineConsole>();
    else
        console = platform::open_terminal(&why);
    if (!console) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    zuv::SerialDriver com1(opt.com1, "COM1"), com2(opt.com2, "COM2");
    com1.set_trace(trace);
    com2.set_trace(trace);
    zuv::Session session(*console, com1, com2, name);
    session.plain = plain;
    // Automatic backups
    session.backups = zuv::backups_of(opt, ZUVCFG_VERSION);
    session.port_paths = {opt.com1, opt.com2};
    std::string failure;
    bool failed = false;
    int status = 1;
    try {
        session.start(opt.port_arg ? opt.port_arg->c_str() : nullptr);
        if (load) zuv::load_into(session.st, *load);
        session.run();
    } catch (const platform::ProgramExit& e) {
        status = e.status;
    } catch (const std::exception& e) {
        failure = e.what();
        failed = true;
    } catch (...) {
        failure = "unexpected error";
        failed = true;
    }
    console.reset();  // the terminal is the operator's again before anything is told
    if (failed) std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
    for (const std::string& w : session.backup_warnings)
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), w.c_str());
    return status;
}

// --monitor: no screen; the port is opened as the console opens it.
int monitor(const zuv::Options& opt, const std::string& name, zuv::Trace* trace) {
    zuv::PortChoice choice = zuv::single_port(opt);
    zuv::SerialDriver port(choice.path, choice.name);
    port.set_trace(trace);
    port.open(zuv::kLineSettings);
    if (!port.open_error().empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), port.open_error().c_str());
        return 1;
    }
    std::string which = zuv::port_label(choice.name, choice.path);
    std::fprintf(stderr, "%s: monitoring %s; Ctrl-C ends\n", name.c_str(), which.c_str());
    return zuv::run_monitor(port, opt.reset, stdout, stderr, name);
}

int run_traced(const zuv::Options& opt, const std::string& name, const zuv::Script* load,
               zuv::Trace* trace) {
    if (opt.monitor) return monitor(opt, name, trace);
    // Configuration files: the modes with no screen, and the file of --load checked in full
    // before the console starts.
    if (zuv::apply_mode(opt)) return zuv::run_apply(opt, name, ZUVCFG_VERSION, trace);
    if (zuv::headless_mode(opt)) return zuv::run_headless(opt, name, ZUVCFG_VERSION, trace);
    return run(opt, name, load, trace);
}

// The modes that use the line, once the trace is open: an unopenable trace ends the program
// before any byte is sent or read.
int run_line_mode(const zuv::Options& opt, const std::string& name) {
    std::optional<zuv::Script> load;
    if (opt.file_mode == "--load" && !(load = zuv::check_load(opt, name))) return 2;
    zuv::Trace trace;
    std::string why;
    if (!opt.trace.empty() && !trace.open(opt.trace, &why)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return 2;
    }
    int status = run_traced(opt, name, load ? &*load : nullptr, trace.is_open() ? &trace : nullptr);
    // A trace that lost lines is told once the mode is over, the screen left alone.
    if (std::string lost = trace.error(); !lost.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), lost.c_str());
        return 2;
    }
    return status;
}

int run_program(const std::string& name, const zuv::Options& opt) {
    if (!opt.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), opt.error.c_str(),
                     name.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(
            zuv::usage_text(name, opt,
                            [](const std::string& path) { return platform::carries_console(path); })
                .c_str(),
            stdout);
        return 0;
    }
    if (opt.list_ports) {
        for (const auto& port : platform::list_serial_ports()) std::printf("%s\n", port.c_str());
        return 0;
    }
    if (opt.version) {
        std::printf("%s %s, configuration screen %s\n", name.c_str(), ZUVCFG_VERSION,
                    zuv::kScreenVersion);
        return 0;
    }
    if (opt.list_backups) return zuv::print_backups();
    return run_line_mode(opt, name);
}

// Every write to standard output and standard error counts: the status to end with is 2 when
// either lost text, once what is buffered has been flushed. Where standard error itself
// fails there is nowhere left to say so.
int checked_end(int status, const std::string& name) {
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    int reason = errno;
    if (flushed && !std::ferror(stdout)) return std::ferror(stderr) ? 2 : status;
    std::fprintf(stderr, "%s: %s\n", name.c_str(), zuv::cannot_write_output(reason).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::take_standard_descriptors();
    std::string name = zuv::program_name(argv[0]);
    zuv::Options opt = zuv::parse_options(std::vector<std::string>(argv + 1, argv + argc), get_env,
                                          platform::serial_adapters());
    return checked_end(run_program(name, opt), name);
}
