#pragma once
// A file libsndfile reads or writes through its virtual I/O: its length and
// libsndfile's position in it, which seeks and tells use, with the reads and
// writes of the kind of file that derives from it.

#include <sndfile.h>

#include <cstdint>

namespace corvale::host
{

struct VirtualFile
{
    // `read` and `write` are given user() as their user data.
    VirtualFile(sf_vio_read read, sf_vio_write write, int64_t length) noexcept;
    VirtualFile(const VirtualFile&) = delete;
    VirtualFile& operator=(const VirtualFile&) = delete;

    // What libsndfile is given as its user data with `io`.
    void* user() noexcept { return this; }
    // The file that user data stands for, as the kind of file it is.
    template <typename File>
    static File& of(void* user) noexcept
    {
        return static_cast<File&>(*static_cast<VirtualFile*>(user));
    }

    int64_t length = 0;
    int64_t position = 0;
    SF_VIRTUAL_IO io{};
};

} // namespace corvale::host
