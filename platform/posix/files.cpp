#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

// The folder a path's last name is in.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// Closes fd; false with errno where the write before it or the close failed.
bool close_after(int fd, bool ok) {
    int error = errno;
    bool closed = ::close(fd) == 0;
    if (!ok) errno = error;
    return ok && closed;
}

// The folder's entries on the disk too, so that a file just named there survives a crash.
void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the file itself is synced; some file systems refuse a folder's
    ::fsync(fd);
    ::close(fd);
}

// text in a new file beside path, of this process alone, synced; its name in *temp. mode: the
// permission bits, or -1 for those the umask allows. false with errno, and nothing left.
bool write_beside(const std::string& path, const std::string& text, int mode, std::string* temp) {
    static std::atomic<unsigned> serial{0};
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        *temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
        fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode < 0 ? 0666 : 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, text) && (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) &&
              ::fsync(fd) == 0;
    if (!close_after(fd, ok)) {
        int error = errno;
        ::unlink(temp->c_str());
        errno = error;
        return false;
    }
    return true;
}

// path replaced by text whole or not at all.
bool replace(const std::string& path, const std::string& text, int mode, std::string* why,
             const std::string& shown) {
    std::string temp;
    if (!write_beside(path, text, mode, &temp)) {
        *why = failure(shown, errno);
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        *why = failure(shown, errno);
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(folder_of(path));
    return true;
}

// Written to as > writes to it: a device or a fifo, which cannot be replaced.
bool write_into(const std::string& path, const std::string& text, std::string* why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    bool ok = fd >= 0 && close_after(fd, write_all(fd, text));
    if (!ok) *why = failure(path, errno);
    return ok;
}

// Where a link to a missing file leads: that file, which is to be made.
std::string link_target(std::string path) {
    char to[PATH_MAX];
    for (int hops = 0; hops < 40; ++hops) {
        ssize_t n = ::readlink(path.c_str(), to, sizeof to);
        if (n < 0 || n == sizeof to) return path;
        std::string next(to, static_cast<std::size_t>(n));
        path = next[0] == '/' ? next : path_in(folder_of(path), next);
    }
    return path;
}

// Why path is no folder of the user's own to keep; "" where it is one, made private.
std::string not_own(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        int error = errno;
        if (fd >= 0) ::close(fd);
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return path + " is a symbolic link";
        return error == ENOTDIR ? path + " is not a folder" : path + ": " + std::strerror(error);
    }
    std::string why;
    if (st.st_uid != ::geteuid())
        why = path + " belongs to another user";
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        why = path + " can be written by its group or others";
    else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        why = "cannot make " + path + " private: " + std::strerror(errno);
    ::close(fd);
    return why;
}

}  // namespace

bool save_file(const std::string& path, const std::string& text, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            *why = failure(path, errno);
            return false;
        }
        return replace(link_target(path), text, -1, why, path);
    }
    if (!S_ISREG(st.st_mode)) return write_into(path, text, why);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), std::free);
    // A file that has no name left (/dev/stdout to a deleted one) can only be written into.
    if (!real) return write_into(path, text, why);
    return replace(real.get(), text, static_cast<int>(st.st_mode & 07777), why, path);
}

std::string create_new_file(const std::string& folder, const std::string& name,
                            const std::string& text, Readers readers, std::string* why) {
    std::string plain = path_in(folder, name), temp;
    if (!write_beside(plain, text, readers == Readers::kOwner ? 0600 : -1, &temp)) {
        *why = failure(plain, errno);
        return "";
    }
    // The name is taken with O_EXCL, then the whole file renamed onto it: no file is replaced,
    // on file systems without hard links too.
    std::string path;
    int fd = -1;
    for (int n = 1; fd < 0 && n <= 1000; ++n) {
        path = path_in(folder, numbered(name, n));
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0 || !close_after(fd, true) || std::rename(temp.c_str(), path.c_str()) != 0) {
        *why = failure(path, errno);
        if (fd >= 0) ::unlink(path.c_str());
        ::unlink(temp.c_str());
        return "";
    }
    sync_folder(folder);
    return path;
}

bool own_folder(const std::string& path, std::string* why) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    *why = not_own(path);
    return why->empty();
}

}  // namespace platform
