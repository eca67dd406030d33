#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/text.h"

namespace platform {
namespace {

// A new file beside path, for this process alone; INVALID_HANDLE_VALUE when none can be made.
HANDLE create_beside(const std::string& path, std::wstring* temp) {
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        *temp = win::wide(path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++serial) + ".tmp");
        HANDLE h = CreateFileW(temp->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE h, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        DWORD n = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(h, text.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool replace_file(const std::string& path, const std::string& text, std::string* why) {
    std::wstring temp;
    HANDLE h = create_beside(path, &temp);
    if (h == INVALID_HANDLE_VALUE) {
        *why = "cannot write " + path + ": " + win::system_message(GetLastError());
        return false;
    }
    bool ok = write_all(h, text) && FlushFileBuffers(h);
    DWORD error = ok ? 0 : GetLastError();
    ok = CloseHandle(h) && ok;
    ok = ok && MoveFileExW(temp.c_str(), win::wide(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        if (!error) error = GetLastError();
        *why = "cannot write " + path + ": " + win::system_message(error);
        DeleteFileW(temp.c_str());
    }
    return ok;
}

}  // namespace platform
