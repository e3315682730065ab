// Preloaded into a program (LD_PRELOAD), makes its open and openat calls
// that ask for an unnamed file (O_TMPFILE) fail with EOPNOTSUPP, as on a
// file system that makes none (overlayfs before Linux 6.6, NFS, vfat);
// every other call goes on to the C library's openat.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>

typedef int (*OpenAt)(int, const char*, int, ...);

static int opened(int folder, const char* path, int flags, mode_t mode)
{
    static OpenAt next;
    if ((flags & O_TMPFILE) == O_TMPFILE)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (next == NULL)
        next = (OpenAt)dlsym(RTLD_NEXT, "openat");
    return next(folder, path, flags, mode);
}

// The flags that make a file are followed by its mode.
static int makesFile(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = makesFile(flags) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return opened(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = makesFile(flags) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return opened(folder, path, flags, mode);
}

// The names of the same calls with 64-bit offsets.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
