// Preloaded into a program by a test (LD_PRELOAD): every write to standard output goes
// through to the C library, and the number of bytes the terminal gets from it is then logged,
// one decimal number a line, into the file that ZUV_WRITE_LOG names: each "\n" counts twice
// while the terminal turns it into "\r\n". A test cuts what its terminal received at those ends.
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

WriteFn real_write() {
    static auto next_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return next_write;
}

int log_fd() {
    static int fd = [] {
        const char* path = std::getenv("ZUV_WRITE_LOG");
        return path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    return fd;
}

// What the terminal receives of n bytes written.
ssize_t arriving(const void* buf, ssize_t n) {
    termios tio{};
    if (tcgetattr(1, &tio) != 0 || !(tio.c_oflag & OPOST) || !(tio.c_oflag & ONLCR)) return n;
    ssize_t out = n;
    const char* p = static_cast<const char*>(buf);
    for (ssize_t i = 0; i < n; ++i) out += p[i] == '\n';
    return out;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    ssize_t done = real_write()(fd, buf, n);
    if (fd == 1 && done > 0 && log_fd() >= 0) {
        int saved = errno;
        char line[24];
        int len = std::snprintf(line, sizeof line, "%zd\n", arriving(buf, done));
        (void)!real_write()(log_fd(), line, static_cast<size_t>(len));
        errno = saved;
    }
    return done;
}
