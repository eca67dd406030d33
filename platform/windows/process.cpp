#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/windows/stdin.h"
#include "platform/windows/wake.h"

namespace platform {
namespace {

std::atomic<bool> g_stop{false};

// Runs on a thread of its own: marks the stop and wakes the wait that should see it.
BOOL WINAPI on_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    g_stop = true;
    SetEvent(win::wake_event());
    // A closed window ends the process when this returns: give the program the few seconds
    // the system allows to finish its lines; its own end ends this thread.
    if (event == CTRL_CLOSE_EVENT) Sleep(4000);
    return TRUE;
}

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// What the reading thread has read and not yet handed over; one read at a time, so that
// nothing is read ahead of the program's need by more than one buffer.
struct StdinReader {
    std::mutex m;
    std::condition_variable taken;
    std::uint8_t buf[4096];
    std::size_t have = 0, from = 0;
    bool ended = false;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    StdinReader() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        while (true) {
            std::uint8_t chunk[sizeof buf];
            DWORD n = 0;
            // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: its end, as any error.
            bool got = ReadFile(in, chunk, sizeof chunk, &n, nullptr) && n > 0;
            std::unique_lock<std::mutex> lock(m);
            if (!got) {
                ended = true;
                SetEvent(ready);
                return;
            }
            std::memcpy(buf, chunk, n);
            have = n;
            from = 0;
            SetEvent(ready);
            taken.wait(lock, [this] { return have == 0; });
        }
    }

    std::size_t take(std::uint8_t* out, std::size_t len) {
        std::unique_lock<std::mutex> lock(m);
        taken.wait(lock, [this] { return have > 0 || ended; });
        std::size_t n = std::min(len, have);
        std::memcpy(out, buf + from, n);
        from += n;
        have -= n;
        if (have == 0 && !ended) {
            ResetEvent(ready);
            taken.notify_one();
        }
        return n;
    }
};

StdinReader& stdin_reader() {
    static StdinReader* reader = new StdinReader;  // its thread may outlive main
    return *reader;
}

}  // namespace

namespace win {

HANDLE stdin_event() {
    return stdin_reader().ready;
}

}  // namespace win

// A handle that Windows opens is never given a standard stream's place, and there is no
// SIGPIPE: a missing stream only makes its writes fail, which the program checks.
void take_standard_descriptors() {}

void hold_stop_signals() {
    win::wake_event();  // made before the handler may need it
    SetConsoleCtrlHandler(on_control, TRUE);
}

bool stop_requested() {
    return g_stop;
}

void catch_stop_signals() {
    hold_stop_signals();
}

// Ctrl-C, Ctrl-Break and a closed window all come as the interrupt.
int stop_signal() {
    return g_stop ? SIGINT : 0;
}

int stdin_fd() {
    return 0;
}

bool stdin_is_terminal() {
    return is_console(STD_INPUT_HANDLE);
}

std::size_t read_stdin(std::uint8_t* buf, std::size_t len) {
    return len == 0 ? 0 : stdin_reader().take(buf, len);
}

bool wait_stdin() {
    HANDLE handles[2] = {win::stdin_event(), win::wake_event()};
    if (g_stop) return false;
    DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    return which == WAIT_OBJECT_0 || !g_stop;
}

bool stdout_is_terminal() {
    return is_console(STD_OUTPUT_HANDLE);
}

bool stderr_is_terminal() {
    return is_console(STD_ERROR_HANDLE);
}

int stderr_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace platform
