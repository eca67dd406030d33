// Preloaded into zuvcfg by a test (LD_PRELOAD): opening a path whose last part is
// "throw-on-open" throws, as a fault deep inside the console would. Every other open goes
// through to the C library.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstring>
#include <stdexcept>

namespace {

bool is_trigger(const char* path) {
    const char* last = std::strrchr(path, '/');
    return std::strcmp(last ? last + 1 : path, "throw-on-open") == 0;
}

mode_t mode_of(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);

int forward(const char* name, const char* path, int flags, mode_t mode) {
    if (is_trigger(path)) throw std::runtime_error("injected fault opening " + std::string(path));
    auto real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, name));
    return real(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    return forward("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_of(flags, ap);
    va_end(ap);
    return forward("open64", path, flags, mode);
}
