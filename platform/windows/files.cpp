#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/windows/text.h"

// Windows has no permission bits: a new file takes the access its folder gives (under
// %LOCALAPPDATA%, the user's alone), and a replaced file the access of the new one.
namespace platform {
namespace {

std::string failure(const std::string& path, DWORD error) {
    return "cannot write " + path + ": " + win::system_message(error);
}

// A new file beside path, for this process alone; INVALID_HANDLE_VALUE when none can be made.
HANDLE create_beside(const std::string& path, std::wstring* temp) {
    static std::atomic<unsigned> serial{0};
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

// text in a new file beside path, flushed to the disk; its name in *temp. false with the
// error in *error, and nothing left.
bool write_beside(const std::string& path, const std::string& text, std::wstring* temp,
                  DWORD* error) {
    HANDLE h = create_beside(path, temp);
    if (h == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    bool ok = write_all(h, text) && FlushFileBuffers(h);
    *error = ok ? 0 : GetLastError();
    if (!CloseHandle(h) && ok) {
        ok = false;
        *error = GetLastError();
    }
    if (!ok) DeleteFileW(temp->c_str());
    return ok;
}

// path replaced by text whole or not at all; shown is the name the operator gave.
bool replace(const std::string& path, const std::string& text, std::string* why,
             const std::string& shown) {
    std::wstring temp;
    DWORD error = 0;
    if (!write_beside(path, text, &temp, &error)) {
        *why = failure(shown, error);
        return false;
    }
    if (!MoveFileExW(temp.c_str(), win::wide(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *why = failure(shown, GetLastError());
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

// Written to as > writes to it: NUL, a console, a pipe, which cannot be replaced.
bool write_into(const std::string& path, const std::string& text, std::string* why) {
    HANDLE h = CreateFileW(win::wide(path).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE && write_all(h, text);
    DWORD error = ok ? 0 : GetLastError();
    if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) && ok;
    if (!ok) *why = failure(path, error ? error : GetLastError());
    return ok;
}

// The file an open handle is, its links followed; "" where the system cannot tell.
std::string final_path(HANDLE h) {
    std::wstring name(MAX_PATH, L'\0');
    for (int tries = 0; tries < 2; ++tries) {
        DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                            FILE_NAME_NORMALIZED);
        if (n == 0) return "";
        if (n < name.size()) {
            name.resize(n);
            return win::utf8(name);
        }
        name.resize(n);
    }
    return "";
}

}  // namespace

bool save_file(const std::string& path, const std::string& text, std::string* why) {
    HANDLE h = CreateFileW(win::wide(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return replace(path, text, why, path);
        *why = failure(path, error);
        return false;
    }
    bool disk = GetFileType(h) == FILE_TYPE_DISK;
    std::string target = disk ? final_path(h) : "";
    CloseHandle(h);
    if (!disk) return write_into(path, text, why);
    return replace(target.empty() ? path : target, text, why, path);
}

std::string create_new_file(const std::string& folder, const std::string& name,
                            const std::string& text, Readers, std::string* why) {
    std::string plain = path_in(folder, name);
    std::wstring temp;
    DWORD error = 0;
    if (!write_beside(plain, text, &temp, &error)) {
        *why = failure(plain, error);
        return "";
    }
    // Without MOVEFILE_REPLACE_EXISTING a move never takes the place of a file.
    for (int n = 1; n <= 1000; ++n) {
        std::string path = path_in(folder, numbered(name, n));
        if (MoveFileExW(temp.c_str(), win::wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return path;
        error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            *why = failure(path, error);
            break;
        }
    }
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) *why = failure(plain, error);
    DeleteFileW(temp.c_str());
    return "";
}

// No owner or access is checked: a folder under %LOCALAPPDATA% is the user's by its place.
bool own_folder(const std::string& path, std::string* why) {
    std::wstring wide = win::wide(path);
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
        DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            *why = "cannot make " + path + ": " + win::system_message(error);
            return false;
        }
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        *why = path + ": " + win::system_message(GetLastError());
    else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        *why = path + " is a symbolic link";
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        *why = path + " is not a folder";
    else
        return true;
    return false;
}

}  // namespace platform
