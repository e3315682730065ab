#include "RiffChunks.h"

#include "FileIo.h"
#include "FourCharCode.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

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

size_t RiffBytes::read(void* to, size_t count, uint64_t at, int* error) const noexcept
{
    if (mBytes == nullptr)
        return at >= mSize ? 0
                           : readFully(mFd, to, std::min<uint64_t>(count, mSize - at), mStart + at, error);
    if (at >= mBytes->size())
        return 0;
    const size_t got = std::min<uint64_t>(count, mBytes->size() - at);
    std::memcpy(to, mBytes->data() + at, got);
    return got;
}

// How far the chunks from each position reach, each position looked at
// once: found without recursion, as a file may hold chunks by the thousand.
struct ChunkWalker::Search
{
    struct Reach
    {
        uint64_t to;   // where the whole chunks from a position stop
        bool cutShort; // at a chunk cut short by the end (else at the end, or at no chunk)
    };

    Search(const RiffBytes& bytes, bool bigEndian) : bytes(bytes), end(bytes.size()), bigEndian(bigEndian) {}

    // Where the chunk after one of odd size whose body ends at `bodyEnd`
    // (within the bytes) begins: after its pad byte, or at `bodyEnd`.
    uint64_t after(uint64_t bodyEnd)
    {
        const Reach padded = from(bodyEnd + 1);
        if (padded.to == end)
            return bodyEnd + 1;
        return from(bodyEnd).to > padded.to ? bodyEnd : bodyEnd + 1;
    }

    bool chunksAt(uint64_t at, const Reach& reach) const noexcept
    {
        return reach.to == end || (reach.cutShort && reach.to > at);
    }

    Reach from(uint64_t at);

    const RiffBytes& bytes;
    const uint64_t end;
    const bool bigEndian;
    std::unordered_map<uint64_t, Reach> reaches;
};

ChunkWalker::Search::Reach ChunkWalker::Search::from(uint64_t start)
{
    // A chunk whose reach waits on that of the chunks after it.
    struct Pending
    {
        uint64_t at;
        uint64_t bodyEnd;
        bool odd; // of odd size, and not the last: the pad byte is in question
        bool data;
    };
    std::vector<Pending> pending;
    // Settles the reach from `at` where the chunk there says it at once, or
    // leaves that chunk pending; answers whether it is known.
    const auto look = [&](uint64_t at)
    {
        if (reaches.count(at) != 0)
            return true;
        unsigned char header[8];
        Reach reach{at, false};
        if (at >= end)
            reach = {end, false};
        else if (end - at < sizeof header || bytes.read(header, sizeof header, at) != sizeof header)
            reach.cutShort = true;
        else if (isChunkId(header))
        {
            const uint32_t size = size32(header + 4, bigEndian);
            const uint64_t bodyEnd = at + sizeof header + size;
            const bool data = std::memcmp(header, "data", 4) == 0;
            if (data && (size == 0xFFFFFFFFu || bodyEnd > end))
                reach = {end, false};
            else if (bodyEnd > end)
                reach.cutShort = true;
            else
            {
                pending.push_back({at, bodyEnd, (size & 1) != 0 && bodyEnd < end, data});
                return false;
            }
        }
        reaches.emplace(at, reach);
        return true;
    };
    look(start);
    while (!pending.empty())
    {
        const Pending chunk = pending.back();
        uint64_t next = chunk.bodyEnd;
        if (chunk.odd)
        {
            if (!look(chunk.bodyEnd + 1))
                continue;
            const Reach padded = reaches.at(chunk.bodyEnd + 1);
            if (padded.to == end)
                next = chunk.bodyEnd + 1;
            else
            {
                if (!look(chunk.bodyEnd))
                    continue;
                next = reaches.at(chunk.bodyEnd).to > padded.to ? chunk.bodyEnd : chunk.bodyEnd + 1;
            }
        }
        else if (!look(next))
            continue;
        Reach reach = reaches.at(next);
        // A data chunk followed by what is not chunks: its audio reaches to
        // the end.
        if (chunk.data && !chunksAt(next, reach))
            reach = {end, false};
        reaches.emplace(chunk.at, reach);
        pending.pop_back();
    }
    return reaches.at(start);
}

ChunkWalker::ChunkWalker(const RiffBytes& bytes, uint64_t from, bool bigEndian, Pads pads)
    : mBytes(bytes), mAt(from), mBigEndian(bigEndian),
      mSearch(pads == Pads::Decided ? std::make_unique<Search>(bytes, bigEndian) : nullptr)
{
}

ChunkWalker::~ChunkWalker() = default;

std::optional<RiffChunk> ChunkWalker::next()
{
    unsigned char header[8];
    const uint64_t end = mBytes.size();
    if (mAt > end || end - mAt < sizeof header || mBytes.read(header, sizeof header, mAt) != sizeof header)
        return std::nullopt;
    RiffChunk chunk{};
    std::memcpy(chunk.id, header, 4);
    chunk.size = size32(header + 4, mBigEndian);
    chunk.at = mAt;
    const uint64_t bodyEnd = chunk.body() + chunk.size;
    chunk.next = bodyEnd;
    if ((chunk.size & 1) != 0)
    {
        chunk.next = mSearch == nullptr || bodyEnd > end ? bodyEnd + 1
                     : bodyEnd == end                    ? end
                                                         : mSearch->after(bodyEnd);
        chunk.padMissing = chunk.next == bodyEnd;
    }
    mAt = chunk.next;
    return chunk;
}

bool ChunkWalker::chunksFrom(uint64_t at)
{
    if (mSearch == nullptr)
        mSearch = std::make_unique<Search>(mBytes, mBigEndian);
    return at >= mBytes.size() || mSearch->chunksAt(at, mSearch->from(at));
}

} // namespace corvale::host
