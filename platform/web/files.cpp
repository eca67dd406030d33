// Files in the browser. What --save writes goes to the operator as a download named as the
// file; backups and the files the page is given live in the page's own file system
// (emscripten's), which the page may keep in the browser's storage: it is told after each
// file made there.
#include "platform/files.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// clang-format off
// false, with the reason in lastError, when the browser would not take the download.
EM_JS(int, js_download, (const char* name, const char* text, int size), {
    try {
        zuvWeb.download(UTF8ToString(name), HEAPU8.slice(text, text + size));
        return 1;
    } catch (e) {
        zuvWeb.lastError = (e && e.message) || String(e);
        return 0;
    }
});
// The page keeps what the console made in its file system, where it has somewhere to.
EM_JS(void, js_files_changed, (), {
    if (zuvWeb.filesChanged) zuvWeb.filesChanged();
});
// clang-format on

std::string failure(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

bool write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool save_file(const std::string& path, const std::string& text, std::string* why) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.empty()) name = path;
    if (js_download(name.c_str(), text.data(), static_cast<int>(text.size()))) return true;
    *why = failure(path, "the browser took no download");
    return false;
}

std::string create_new_file(const std::string& folder, const std::string& name,
                            const std::string& text, Readers readers, std::string* why) {
    mode_t mode = readers == Readers::kOwner ? 0600 : 0644;
    for (int n = 1; n <= 1000; ++n) {
        std::string path = path_in(folder, numbered(name, n));
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            *why = failure(path, std::strerror(errno));
            return "";
        }
        bool ok = write_all(fd, text);
        int error = errno;
        if (::close(fd) == 0 && ok) {
            js_files_changed();
            return path;
        }
        ::unlink(path.c_str());  // nothing of it is left: the file is whole or not there
        *why = failure(path, std::strerror(ok ? errno : error));
        return "";
    }
    *why = failure(path_in(folder, name), "every numbered name is taken");
    return "";
}

bool own_folder(const std::string& path, std::string* why) {
    std::error_code ec;
    std::filesystem::file_status link = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::is_symlink(link)) {
        *why = path + " is a symbolic link";
        return false;
    }
    if (std::filesystem::exists(link)) {
        if (std::filesystem::is_directory(link)) return true;
        *why = path + " is not a folder";
        return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
