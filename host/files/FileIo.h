#pragma once
// Reads and writes on file descriptors that carry on where a call was
// interrupted or did part of its work.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace corvale::host
{

// Reads up to `size` bytes at `at`, again where a read was interrupted or
// short; answers the number read, fewer at the end of the file or on an
// error, whose number is then in `error` when given.
size_t readFully(int fd, void* to, size_t size, uint64_t at, int* error = nullptr) noexcept;

// Writes all `size` bytes to the descriptor, again where a write was
// interrupted or short; answers 0, or the error number of the write that
// failed.
int writeFully(int fd, const void* bytes, size_t size) noexcept;

// Writes all `size` bytes at `at` in the descriptor's file, as writeFully
// does at its position.
int writeFullyAt(int fd, const void* bytes, size_t size, uint64_t at) noexcept;

// Closes a descriptor, if open, and marks it closed.
void closeDescriptor(int& fd) noexcept;

// A descriptor that the object owns and closes.
class UniqueFd
{
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : mFd(fd) {}
    ~UniqueFd() { closeDescriptor(mFd); }
    UniqueFd(UniqueFd&& other) noexcept : mFd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
        {
            closeDescriptor(mFd);
            mFd = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    // The descriptor, or -1.
    int get() const noexcept { return mFd; }
    explicit operator bool() const noexcept { return mFd >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(mFd, -1); }

private:
    int mFd = -1;
};

// The path under /proc through which an open file is reached again (as
// /proc/self/fd/N): where /proc is mounted, it leads to the file whatever
// it is named now, also to an unnamed one.
std::string procPath(int fd);

} // namespace corvale::host
