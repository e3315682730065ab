/*
 * Serves libsndfile's virtual I/O from a descriptor: seek and tell move a position of the source's
 * own, and each read fetches bytes at that position and then overwrites whatever parts of the
 * listed size fields and chunk ids it covers.
 */
#include "WavSource.h"

#include "RiffChunks.h"
#include "WavFormat.h"

#include <algorithm>
#include <cstdio>

namespace corvale::host
{

namespace
{
WavSource& sourceOf(void* user) noexcept
{
    return *static_cast<WavSource*>(user);
}

sf_count_t sourceLength(void* user)
{
    return sourceOf(user).size;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user)
{
    WavSource& source = sourceOf(user);
    // SEEK_SET counts from 0; a position before the start is refused and leaves the position as it
    // was, while one past the end is kept.
    const sf_count_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.size : 0;
    if (base + offset < 0)
        return -1;
    source.position = base + offset;
    return source.position;
}

sf_count_t sourceRead(void* to, sf_count_t count, void* user)
{
    WavSource& source = sourceOf(user);
    if (count <= 0)
        return 0;
    const auto at = static_cast<uint64_t>(source.position);
    const size_t got = readFully(source.fd, to, static_cast<size_t>(count), at, &source.error);
    auto* bytes = static_cast<unsigned char*>(to);
    const auto patch = [&](uint64_t field, const char* with)
    {
        // Only the bytes of a field that fall within this read are patched: for a field at 100 and
        // a read of 10 bytes at 102, bytes 0 and 1 take the field's bytes 2 and 3.
        for (uint64_t i = std::max(field, at); i < std::min(field + 4, at + got); ++i)
            bytes[i - at] = static_cast<unsigned char>(with[i - field]);
    };
    for (const uint64_t field : source.unknownSizes)
        patch(field, "\xFF\xFF\xFF\xFF");
    for (const uint64_t id : source.hiddenIds)
        patch(id, "skip");
    source.position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t sourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t sourceTell(void* user)
{
    return sourceOf(user).position;
}
} // namespace

WavSource::WavSource(int descriptor, int64_t bytes) noexcept
    : fd(descriptor), size(bytes), io{sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell}
{
}

WavSource::~WavSource()
{
    closeDescriptor(fd);
}

} // namespace corvale::host
