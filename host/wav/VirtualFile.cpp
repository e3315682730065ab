/*
 * Gives libsndfile's virtual I/O a length, a seek and a tell that work on the VirtualFile's own
 * length and position, beside the read and write the derived file supplies.
 */
#include "VirtualFile.h"

#include <cstdio>

namespace corvale::host
{

namespace
{
sf_count_t fileLength(void* user)
{
    return VirtualFile::of<VirtualFile>(user).length;
}

sf_count_t fileSeek(sf_count_t offset, int whence, void* user)
{
    VirtualFile& file = VirtualFile::of<VirtualFile>(user);
    // Any whence other than SEEK_CUR or SEEK_END counts from 0. A seek to before the start fails
    // with -1 and leaves the position unchanged; one past the length is allowed.
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.length : 0;
    if (base + offset < 0)
        return -1;
    file.position = base + offset;
    return file.position;
}

sf_count_t fileTell(void* user)
{
    return VirtualFile::of<VirtualFile>(user).position;
}
} // namespace

VirtualFile::VirtualFile(sf_vio_read read, sf_vio_write write, int64_t bytes) noexcept
    : length(bytes), io{fileLength, fileSeek, read, write, fileTell}
{
}

} // namespace corvale::host
