/*
 * Wraps pread, write and pwrite in loops that retry interrupted calls and carry on after partial
 * transfers, and adds closing a descriptor and building its /proc path. writeFully and
 * writeFullyAt share one loop, writeAll, which hands a lambda the count already written so that it
 * writes the rest from there.
 */
#include "FileIo.h"

#include <cerrno>

#include <unistd.h>

namespace corvale::host
{

size_t readFully(int fd, void* to, size_t size, uint64_t at, int* error) noexcept
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t got =
            pread(fd, static_cast<char*>(to) + done, size - done, static_cast<off_t>(at + done));
        // An interrupted read is tried again at the same offset, with nothing lost.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && error != nullptr)
            *error = errno;
        // A return of 0 is the end of the file: the count so far comes back short, and `error` is
        // left untouched.
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

namespace
{
// Writes all `size` bytes with `write` (what it wrote of the bytes from
// `done` on, or -1), again where a write was interrupted or short.
template <typename Write>
int writeAll(size_t size, Write write) noexcept
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t n = write(done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 would loop forever, so it is reported as EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}
} // namespace

int writeFully(int fd, const void* bytes, size_t size) noexcept
{
    const auto* from = static_cast<const char*>(bytes);
    return writeAll(size, [&](size_t done) { return ::write(fd, from + done, size - done); });
}

int writeFullyAt(int fd, const void* bytes, size_t size, uint64_t at) noexcept
{
    const auto* from = static_cast<const char*>(bytes);
    return writeAll(size, [&](size_t done)
                    { return pwrite(fd, from + done, size - done, static_cast<off_t>(at + done)); });
}

void closeDescriptor(int& fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    // Set to -1 even when already closed, so a second call does nothing.
    fd = -1;
}

std::string procPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace corvale::host
