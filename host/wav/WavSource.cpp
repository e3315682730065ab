#include "WavSource.h"

#include "FileIo.h"
#include "RiffChunks.h"
#include "WavFormat.h"

#include <algorithm>

namespace corvale::host
{

namespace
{
sf_count_t sourceRead(void* to, sf_count_t count, void* user)
{
    auto& source = VirtualFile::of<WavSource>(user);
    if (count <= 0)
        return 0;
    const auto at = static_cast<uint64_t>(source.position);
    const size_t got = readFully(source.fd, to, static_cast<size_t>(count), at, &source.error);
    auto* bytes = static_cast<unsigned char*>(to);
    // The replaced fields that the bytes read overlap: found by search, as
    // a file is read in many small reads.
    const auto& fields = source.replaced;
    for (auto field =
             std::lower_bound(fields.begin(), fields.end(), WavSource::Field{at < 3 ? 0 : at - 3, {}});
         field != fields.end() && field->at < at + got; ++field)
        for (uint64_t i = std::max(field->at, at); i < std::min(field->at + 4, at + got); ++i)
            bytes[i - at] = field->bytes[i - field->at];
    source.position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t sourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}
} // namespace

WavSource::WavSource(int descriptor, int64_t bytes) noexcept
    : VirtualFile(sourceRead, sourceWrite, bytes), fd(descriptor)
{
}

WavSource::~WavSource()
{
    closeDescriptor(fd);
}

} // namespace corvale::host
