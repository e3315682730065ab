/*
 * Splits libsndfile's virtual file at audioAt: reads and writes before it use the in-memory
 * header, and those from it on use the descriptor at start + shift + position. Until placeAudio is
 * called, audioAt is INT64_MAX, so all of libsndfile's opening header stays in memory for the
 * writer to rebuild.
 */
#include "WavSink.h"

#include "FileIo.h"
#include "RiffChunks.h"

#include <algorithm>
#include <cstring>

namespace corvale::host
{

namespace
{
sf_count_t sinkRead(void* to, sf_count_t count, void* user)
{
    auto& sink = VirtualFile::of<WavSink>(user);
    if (count <= 0)
        return 0;
    sf_count_t got = 0;
    if (sink.position < sink.audioAt)
    {
        // A read stops at the end of the header.
        const auto at = static_cast<size_t>(sink.position);
        const auto held = static_cast<sf_count_t>(at < sink.header.size() ? sink.header.size() - at : 0);
        // Example: at position 40, with a 44-byte header and audioAt 44, a read of 100 returns 4.
        // The next call, at 44, goes to the descriptor.
        got = std::min({count, held, sink.audioAt - sink.position});
        std::memcpy(to, sink.header.data() + at, static_cast<size_t>(got));
    }
    else
        got = static_cast<sf_count_t>(
            readFully(sink.fd, to, static_cast<size_t>(count),
                      static_cast<uint64_t>(sink.start + sink.shift + sink.position)));
    sink.position += got;
    return got;
}

sf_count_t sinkWrite(const void* from, sf_count_t count, void* user)
{
    auto& sink = VirtualFile::of<WavSink>(user);
    const auto* bytes = static_cast<const char*>(from);
    sf_count_t done = 0;
    if (count > 0 && sink.position < sink.audioAt)
    {
        // A write that straddles audioAt is split: at position 40 with audioAt 44, 10 bytes put 4
        // into header and 6 onto the descriptor at start + shift + 44.
        done = std::min(count, sink.audioAt - sink.position);
        const auto at = static_cast<size_t>(sink.position);
        if (sink.header.size() < at + static_cast<size_t>(done))
            sink.header.resize(at + static_cast<size_t>(done));
        std::memcpy(sink.header.data() + at, bytes, static_cast<size_t>(done));
    }
    if (done < count)
    {
        const int error = writeFullyAt(sink.fd, bytes + done, static_cast<size_t>(count - done),
                                       static_cast<uint64_t>(sink.start + sink.shift + sink.position + done));
        if (error != 0)
        {
            sink.error = error;
            return done;
        }
        done = count;
    }
    sink.position += done;
    sink.length = std::max(sink.length, sink.position);
    return done;
}
} // namespace

WavSink::WavSink(int descriptor, int64_t from) noexcept
    : VirtualFile(sinkRead, sinkWrite, 0), fd(descriptor), start(from)
{
}

void WavSink::placeAudio(int64_t at, int64_t by) noexcept
{
    audioAt = at;
    shift = by;
    // Cuts off whatever libsndfile wrote from audioAt on, so header ends where its audio begins.
    header.resize(static_cast<size_t>(at));
    length = at;
}

} // namespace corvale::host
