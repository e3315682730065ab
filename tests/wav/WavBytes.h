#pragma once
// A WAV file's bytes made right, and a file in memory that holds them: what
// the WAV tests and the WAV chunks fuzz target both build, in a header of its
// own that needs no test framework.

#include <cerrno>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// A WAV file's bytes with its RIFF size made right, in the file's byte order
// (RIFX: big-endian).
inline std::string withRiffSize(std::string bytes)
{
    const bool big = bytes.compare(0, 4, "RIFX") == 0;
    const uint64_t size = bytes.size() - 8;
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(4 + i)] = static_cast<char>(size >> 8 * (big ? 3 - i : i) & 0xFF);
    return bytes;
}

// A file in memory that holds `bytes`: its descriptor, or -1, with errno
// set, when it cannot be made or written.
inline int memoryFile(const std::string& bytes)
{
    const int fd = memfd_create("wav", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), 0);
    if (written == static_cast<ssize_t>(bytes.size()))
        return fd;
    const int error = written < 0 ? errno : ENOSPC;
    ::close(fd);
    errno = error;
    return -1;
}
