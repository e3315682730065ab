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

namespace
{
// Whether the four bytes all print (' ' to '~'), found for all four at once
// without a branch for each, as the search for where audio ends asks it of
// every frame: none is below ' ' (less 0x20, it would borrow into its top
// bit, which it does not have) and none above '~' (plus 1, it would set its
// top bit, or have it).
bool allPrint(const unsigned char* bytes) noexcept
{
    uint32_t four = 0;
    std::memcpy(&four, bytes, sizeof four);
    const uint32_t below = (four - 0x20202020u) & ~four & 0x80808080u;
    const uint32_t above = ((four + 0x01010101u) | four) & 0x80808080u;
    return (below | above) == 0;
}
} // namespace

bool isChunkId(const unsigned char* id) noexcept
{
    return allPrint(id);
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

namespace
{
bool isZero(const unsigned char* bytes, size_t count) noexcept
{
    return std::all_of(bytes, bytes + count, [](unsigned char c) { return c == 0; });
}
} // namespace

bool RiffChunk::isSilence() const noexcept
{
    return size == 0 && isZero(id, 4);
}

// How far the whole chunks from each position reach, each position looked at
// once: found without recursion, as a file may hold chunks by the million.
struct ChunkWalker::Search
{
    struct Reach
    {
        uint64_t to;   // where the whole chunks from a position stop (there, when none begins there)
        bool cutShort; // at a chunk cut short by the end (else at the end, or at no chunk)
        bool named;    // a chunk whose id prints begins at the position
        bool data;     // a data chunk is among the chunks
    };

    Search(const RiffBytes& bytes, bool bigEndian) : bytes(bytes), size(bytes.size()), bigEndian(bigEndian) {}

    Reach from(uint64_t at);

    // Where the chunk after one of odd size whose body ends at `bodyEnd`
    // (before the end) begins, from how far the chunks reach after its pad
    // byte and right after its body; nothing while one of those it needs is
    // not known yet, with `needed` set to where to look.
    std::optional<uint64_t> afterOdd(uint64_t bodyEnd, uint64_t& needed) const
    {
        const auto padded = reaches.find(bodyEnd + 1);
        if (padded == reaches.end())
        {
            needed = bodyEnd + 1;
            return std::nullopt;
        }
        if (padded->second.to == size)
            return bodyEnd + 1;
        const auto unpadded = reaches.find(bodyEnd);
        if (unpadded == reaches.end())
        {
            needed = bodyEnd;
            return std::nullopt;
        }
        return unpadded->second.to > padded->second.to ? bodyEnd : bodyEnd + 1;
    }

    uint64_t after(uint64_t bodyEnd)
    {
        uint64_t needed = 0;
        for (;;)
        {
            if (const auto next = afterOdd(bodyEnd, needed))
                return *next;
            from(needed);
        }
    }

    // Whether chunks from `at` that reach as `reach` says show the rest of
    // the bytes to be chunks rather than audio (see restIsChunks).
    bool showsChunks(uint64_t at, const Reach& reach) const noexcept
    {
        return at >= size || reach.to == size || (reach.named && reach.cutShort && reach.to > at);
    }

    const RiffBytes& bytes;
    const uint64_t size;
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
        bool named;
        bool zeroId; // of an id of four zero bytes
    };
    std::vector<Pending> pending;
    // Settles the reach from `at` where the chunk there says it at once, or
    // leaves that chunk pending; answers whether it is known.
    const auto look = [&](uint64_t at)
    {
        if (reaches.count(at) != 0)
            return true;
        unsigned char header[8];
        Reach reach{at, false, false, false};
        if (at >= size)
            reach.to = size;
        else if (size - at < sizeof header || bytes.read(header, sizeof header, at) != sizeof header)
            reach.cutShort = true;
        else
        {
            reach.named = isChunkId(header);
            const uint32_t chunkSize = size32(header + 4, bigEndian);
            const uint64_t bodyEnd = at + sizeof header + chunkSize;
            const bool data = std::memcmp(header, "data", 4) == 0;
            if (data && (chunkSize == 0xFFFFFFFFu || bodyEnd > size))
                reach = {size, false, true, true};
            else if (bodyEnd > size)
                reach.cutShort = reach.named;
            else if (!isZero(header, sizeof header)) // else silence
            {
                pending.push_back({at, bodyEnd, (chunkSize & 1) != 0 && bodyEnd < size, data, reach.named,
                                   isZero(header, 4)});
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
            uint64_t needed = 0;
            const auto decided = afterOdd(chunk.bodyEnd, needed);
            if (!decided)
            {
                look(needed);
                continue;
            }
            next = *decided;
        }
        else if (!look(next))
            continue;
        Reach reach = reaches.at(next);
        // A data chunk followed by what is not chunks: its audio reaches to
        // the end.
        if (chunk.data && !showsChunks(next, reach))
        {
            reach.to = size;
            reach.cutShort = false;
        }
        // Four zero bytes are an id only where a data chunk follows among the
        // whole chunks after them (before the audio); another id that does
        // not print, where the end or a whole chunk follows.
        if (chunk.zeroId ? !reach.data : !chunk.named && next < size && reach.to == next)
            reach = {chunk.at, false, false, false};
        reach.named = chunk.named;
        reach.data = reach.data || chunk.data;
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

ChunkWalker::Search& ChunkWalker::search()
{
    if (mSearch == nullptr)
        mSearch = std::make_unique<Search>(mBytes, mBigEndian);
    return *mSearch;
}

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

bool ChunkWalker::wholeChunkAt(uint64_t at)
{
    return at < mBytes.size() && search().from(at).to > at;
}

bool ChunkWalker::restIsChunks(uint64_t at)
{
    Search& chunks = search();
    return chunks.showsChunks(at, chunks.from(at));
}

std::optional<ChunkWalker::AudioEnd> ChunkWalker::findAudioEnd(uint64_t audioAt, uint64_t leastBytes,
                                                               uint64_t mostBytes, uint32_t frameBytes)
{
    Search& chunks = search();
    const uint64_t end = mBytes.size();
    // Whether chunks that reach exactly to the end begin at `at`, whose
    // header is `header`: the first of an id that prints, its body within
    // the bytes (else only a data chunk reaches on).
    const auto chunksFrom = [&](uint64_t at, const unsigned char* header)
    {
        return allPrint(header) &&
               (size32(header + 4, mBigEndian) <= end - at - 8 || std::memcmp(header, "data", 4) == 0) &&
               chunks.from(at).to == end;
    };
    // The bytes are read a block at a time, and each end of the audio in a
    // block looked at there: most are passed over for four bytes after them
    // that do not all print.
    constexpr size_t kBlockBytes = size_t{1} << 20;
    std::vector<unsigned char> block(kBlockBytes);
    const uint64_t step = std::max<uint32_t>(frameBytes, 1);
    uint64_t audio = leastBytes;
    while (audio <= mostBytes && audioAt + audio < end)
    {
        const uint64_t blockAt = audioAt + audio;
        const size_t got = mBytes.read(block.data(), std::min<uint64_t>(kBlockBytes, end - blockAt), blockAt);
        // The last 8 bytes of the file are at most an empty chunk.
        if (got < 9)
            return got == 8 && audio % 2 == 0 && end - blockAt == 8 && chunksFrom(blockAt, block.data())
                       ? std::optional<AudioEnd>(AudioEnd{audio, blockAt})
                       : std::nullopt;
        // The ends whose chunks' header, after a pad byte or not, lies in
        // the block.
        const uint64_t lastAudio = std::min(mostBytes, blockAt + got - 9 - audioAt);
        for (; audio <= lastAudio; audio += step)
        {
            const size_t at = static_cast<size_t>(audioAt + audio - blockAt);
            if (audio % 2 == 1 && chunksFrom(blockAt + at + 1, &block[at + 1]))
                return AudioEnd{audio, blockAt + at + 1};
            if (chunksFrom(blockAt + at, &block[at]))
                return AudioEnd{audio, blockAt + at};
        }
    }
    return std::nullopt;
}

} // namespace corvale::host
