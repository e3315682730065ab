#include "RiffChunks.h"

#include "FileIo.h"
#include "FourCharCode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace corvale::host
{

uint32_t size32(const unsigned char* p, bool bigEndian) noexcept
{
    if (bigEndian)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void appendSize32(std::string& bytes, uint64_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> 8 * (bigEndian ? 3 - i : i) & 0xFF);
}

void appendChunk(std::string& bytes, const std::string& id, const std::string& body, bool bigEndian)
{
    bytes += id;
    appendSize32(bytes, body.size(), bigEndian);
    bytes += body;
    if (body.size() % 2 == 1)
        bytes += '\0';
}

bool beginsAsWav(const void* header) noexcept
{
    const auto* bytes = static_cast<const unsigned char*>(header);
    return (std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RIFX", 4) == 0) &&
           std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

bool isChunkId(const unsigned char* id) noexcept
{
    return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string chunkIdText(const std::string& id)
{
    unsigned char bytes[4] = {};
    std::memcpy(bytes, id.data(), std::min<size_t>(id.size(), sizeof bytes));
    return fourCharCodeText(size32(bytes, true));
}

bool RiffChunk::is(const char* id4) const noexcept
{
    return std::memcmp(id, id4, 4) == 0;
}

size_t ChunkWalker::read(void* to, size_t size, uint64_t at) const noexcept
{
    if (mBytes == nullptr)
        return readFully(mFd, to, size, at);
    if (at >= mBytes->size())
        return 0;
    const size_t count = std::min<uint64_t>(size, mBytes->size() - at);
    std::memcpy(to, mBytes->data() + at, count);
    return count;
}

std::optional<RiffChunk> ChunkWalker::next() noexcept
{
    unsigned char header[8];
    if (mAt + 8 > mEnd || read(header, sizeof header, mAt) != sizeof header)
        return std::nullopt;
    RiffChunk chunk{};
    std::memcpy(chunk.id, header, 4);
    chunk.size = size32(header + 4, mBigEndian);
    chunk.at = mAt;
    const uint64_t after = chunk.body() + chunk.size;
    chunk.next = after;
    if ((chunk.size & 1) != 0)
    {
        unsigned char id[4];
        chunk.next = after + 1;
        const bool afterPad = after + 1 + 8 <= mEnd && read(id, 4, after + 1) == 4 && isChunkId(id);
        if (!afterPad && after + 8 <= mEnd && read(id, 4, after) == 4 && isChunkId(id))
        {
            chunk.padMissing = true;
            chunk.next = after;
        }
    }
    mAt = chunk.next;
    return chunk;
}

bool chunksFollow(int fd, uint64_t at, uint64_t end, bool bigEndian) noexcept
{
    ChunkWalker walker(fd, at, end, bigEndian);
    bool any = false;
    while (const auto chunk = walker.next())
    {
        if (!isChunkId(chunk->id) || chunk->size > end - chunk->at - 8)
            return false;
        any = true;
    }
    return any || walker.position() >= end;
}

} // namespace corvale::host
