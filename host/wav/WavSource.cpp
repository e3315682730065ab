#include "WavSource.h"

#include "FileIo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvale::host
{

namespace
{
// Reads `count` bytes at `at` of the file with its pad bytes put back; the
// i-th of them stands at padsAt[i] + i.
size_t readWithPads(const WavSource& source, unsigned char* to, size_t count, uint64_t at, int& error)
{
    const auto& pads = source.padsAt;
    size_t done = 0;
    while (done < count)
    {
        const uint64_t view = at + done;
        // The first pad byte at `view` or after it, and the file's byte there.
        size_t low = 0, high = pads.size();
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (pads[middle] + middle < view)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < pads.size() && pads[low] + low == view)
        {
            to[done++] = 0;
            continue;
        }
        const size_t want = static_cast<size_t>(
            std::min<uint64_t>(count - done, low < pads.size() ? pads[low] + low - view : count - done));
        const size_t got = source.file.read(to + done, want, view - low, &error);
        done += got;
        if (got < want)
            break;
    }
    return done;
}

sf_count_t sourceRead(void* to, sf_count_t count, void* user)
{
    auto& source = VirtualFile::of<WavSource>(user);
    if (count <= 0 || source.position >= source.length)
        return 0;
    const auto at = static_cast<uint64_t>(source.position);
    auto* bytes = static_cast<unsigned char*>(to);
    const auto want = static_cast<size_t>(std::min<int64_t>(count, source.length - source.position));
    const size_t got = source.padsAt.empty() ? source.file.read(bytes, want, at, &source.error)
                                             : readWithPads(source, bytes, want, at, source.error);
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

WavSource::WavSource(int descriptor, uint64_t from, uint64_t size) noexcept
    : VirtualFile(sourceRead, sourceWrite, static_cast<int64_t>(size)), fd(descriptor),
      file(descriptor, from, size)
{
}

WavSource::~WavSource()
{
    closeDescriptor(fd);
}

void WavSource::putBackPads(std::vector<uint64_t> at)
{
    length += static_cast<int64_t>(at.size()) - static_cast<int64_t>(padsAt.size());
    padsAt = std::move(at);
}

} // namespace corvale::host
