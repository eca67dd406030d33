#include "platform/process.h"

#include <windows.h>

#include <atomic>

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

}  // namespace

void hold_stop_signals() {
    win::wake_event();  // made before the handler may need it
    SetConsoleCtrlHandler(on_control, TRUE);
}

bool stop_requested() {
    return g_stop;
}

int stdin_fd() {
    return 0;
}

bool stdin_is_terminal() {
    return is_console(STD_INPUT_HANDLE);
}

std::size_t read_stdin(std::uint8_t* buf, std::size_t len) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(len > 0x10000 ? 0x10000 : len);
    // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: its end, as any error.
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, want, &n, nullptr)) return 0;
    return n;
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
