// The Windows console against a real console: each case of console_child runs as a program of
// its own under a pseudo console made here, so that it has a console whatever runs the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

// Each test hands a case name to run_case, which builds a pseudo console over two pipes, starts
// console_child.exe from this program's own folder inside it and waits for it to exit. The child
// gets the case name and the path of a temporary log. Its exit status decides the outcome; the log
// only supplies the text of a failure. An empty result means the case held, which is why the tests
// compare with "".
std::string exe_dir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

// A file that cannot be opened reads as empty, so a failure is still reported by its exit status
// when there is no log to show.
std::string read_all(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Runs one case in a console of `size`; what failed, or "" when it held.
std::string run_case(const char* name, COORD size = COORD{80, 25}) {
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, nullptr, 0) ||
        !CreatePipe(&out_read, &out_write, nullptr, 0))
        return "no pipe";
    HPCON pc = nullptr;
    if (FAILED(CreatePseudoConsole(size, in_read, out_write, 0, &pc))) return "no pseudo console";
    // The pseudo console works on its own copies of these two ends. Were out_write kept open here,
    // the pipe would never end and the drain thread would wait in ReadFile for good.
    CloseHandle(in_read);
    CloseHandle(out_write);
    // What the console sends its terminal is not looked at, only taken so that it never stops.
    std::thread drain([out_read] {
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(out_read, buf, sizeof buf, &got, nullptr) && got > 0) {
        }
    });

    char tmp_dir[MAX_PATH], log[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp_dir);
    GetTempFileNameA(tmp_dir, "zuv", 0, log);
    std::string cmd = "\"" + exe_dir() + "console_child.exe\" " + name + " \"" + log + "\"";
    // The first call only asks how many bytes a list of one attribute takes. The string attrs is
    // the storage of the list, so it has to live until the list is deleted.
    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::string attrs(list_size, '\0');
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrs.data());
    InitializeProcThreadAttributeList(list, 1, 0, &list_size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, pc, sizeof pc, nullptr,
                              nullptr);
    STARTUPINFOEXA si{};
    // The size is that of the extended structure, which together with EXTENDED_STARTUPINFO_PRESENT
    // makes CreateProcessA look at the attribute list.
    si.StartupInfo.cb = sizeof si;
    si.lpAttributeList = list;
    PROCESS_INFORMATION pi{};
    std::string result;
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, nullptr, &si.StartupInfo, &pi)) {
        result = "cannot start " + cmd;
    } else {
        DWORD code = 1;
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
            // The status given here is nonzero, so the log is added after "timed out; " too.
            TerminateProcess(pi.hProcess, 3);
            result = "timed out; ";
        }
        GetExitCodeProcess(pi.hProcess, &code);
        if (code != 0) result += "exit status " + std::to_string(code) + "\n" + read_all(log);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    DeleteProcThreadAttributeList(list);
    // Closing the pseudo console ends its output, which lets the drain thread leave its loop. The
    // thread must still be reading at this point, and out_read may be closed only once it has been
    // joined.
    ClosePseudoConsole(pc);
    drain.join();
    CloseHandle(out_read);
    CloseHandle(in_write);
    DeleteFileA(log);
    return result;
}

TEST(WindowConsole, DrawsWhatChangedWithNoScrollAndGivesTheConsoleBack) {
    EXPECT_EQ(run_case("draw"), "");
}

TEST(WindowConsole, TakesAWindowOf80x25AndRedrawsAfterAResize) {
    EXPECT_EQ(run_case("grows"), "");
    // COORD holds columns, then rows: this console is short of 80x25 both ways, and the next one
    // exceeds it both ways.
    EXPECT_EQ(run_case("too_small", COORD{70, 20}), "");
    EXPECT_EQ(run_case("larger_window", COORD{100, 30}), "");
    EXPECT_EQ(run_case("resize_redraws"), "");
}

TEST(WindowConsole, LeavesTheCursorBelowTheLastLine) {
    EXPECT_EQ(run_case("leave_at_bottom"), "");
}

TEST(WindowConsole, KeysThroughTheLineEditor) {
    EXPECT_EQ(run_case("keys"), "");
}

TEST(WindowConsole, TypedCtrlCEndsAtTheFirstUnheldWait) {
    EXPECT_EQ(run_case("ctrl_c_key"), "");
}

TEST(WindowConsole, ControlEventsEndWaits) {
    EXPECT_EQ(run_case("idle_until_break"), "");
    EXPECT_EQ(run_case("delay_and_break"), "");
    EXPECT_EQ(run_case("delay_broken"), "");
}

}  // namespace
