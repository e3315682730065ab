#pragma once
// A RIFF (little-endian) or RIFX (big-endian) file's chunks, walked where
// they stand in a file: each an id of four characters, a 32-bit size in the
// file's byte order, the body, and a pad byte after a body of odd size,
// which some writers leave out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvale::host
{

// A 32-bit size field in the file's byte order.
uint32_t size32(const unsigned char* p, bool bigEndian) noexcept;
// Appends a 32-bit size field in the file's byte order.
void appendSize32(std::string& bytes, uint64_t value, bool bigEndian);

// Appends a chunk: its id (four bytes), its size in the file's byte order,
// its body, and a pad byte after a body of odd size.
void appendChunk(std::string& bytes, const std::string& id, const std::string& body, bool bigEndian);

// Whether a file's first 12 bytes begin a WAV file: "RIFF" or "RIFX", a
// size, "WAVE".
bool beginsAsWav(const void* header) noexcept;
// A chunk id: four printable characters.
bool isChunkId(const unsigned char* id) noexcept;
// A chunk id of four bytes, as a file holds it, for a message: 'bext', or
// its bytes in hexadecimal (0x010A00FF) when not all of them print.
std::string chunkIdText(const std::string& id);

// The bytes a walk reads: a descriptor's file from `start` on (where
// standard input stands), `size` bytes of it; or bytes in memory, which
// must outlive it. Positions are counted from the start.
class RiffBytes
{
public:
    RiffBytes(int fd, uint64_t start, uint64_t size) noexcept : mFd(fd), mStart(start), mSize(size) {}
    explicit RiffBytes(const std::string& bytes) noexcept : mBytes(&bytes), mSize(bytes.size()) {}

    uint64_t size() const noexcept { return mSize; }
    // Reads up to `count` bytes at `at`; answers the number read, fewer at
    // the end or on an error, whose number is then in `error` when given.
    size_t read(void* to, size_t count, uint64_t at, int* error = nullptr) const noexcept;

private:
    int mFd = -1;
    const std::string* mBytes = nullptr;
    uint64_t mStart = 0;
    uint64_t mSize = 0;
};

// A chunk as its header stands in the file.
struct RiffChunk
{
    unsigned char id[4];
    uint32_t size; // as the header says, whatever the file holds
    uint64_t at;   // where its header begins
    uint64_t next; // where the chunk after it begins
    // An odd size whose pad byte its writer left out: the next chunk
    // follows the body at once (or the file ends there).
    bool padMissing;

    uint64_t body() const noexcept { return at + 8; }
    bool is(const char* id4) const noexcept;
};

// Walks the chunks that begin from `from` on, each whose 8-byte header lies
// within the bytes, one after the other, to the end of the bytes or to
// where a header cannot be read. The next chunk begins after the pad byte
// of one of odd size, or, with Pads::Decided, right after its body where
// the chunks that follow show that its writer left that byte out.
//
// Pads::Decided looks at the chunks that follow as a whole: from a
// position, the chunks that follow one another there, each whole (an id of
// four printable characters, its header and body within the bytes), reach
// some way; a data chunk whose body runs past the end, whose size says
// "unknown" (0xFFFFFFFF), or that is followed by what is not chunks (see
// chunksFrom) reaches to the end, as its audio does. After a chunk of odd
// size, the next is taken right after its body only where the chunks from
// there reach further than those from after the pad byte; where both reach
// the end, after the pad byte, as the format asks. A missing pad byte most
// often leaves the next chunk's id and size one byte out of place, where
// they read as a chunk cut short or as no chunk at all. Each position is
// looked at once, whatever pad bytes are left out: where none is, the walk
// reads the headers after the first chunk of odd size once more than
// Pads::Present does.
class ChunkWalker
{
public:
    enum class Pads
    {
        Present, // each chunk of odd size is followed by its pad byte
        Decided, // as the chunks that follow show (see above)
    };

    ChunkWalker(const RiffBytes& bytes, uint64_t from, bool bigEndian, Pads pads = Pads::Decided);
    ~ChunkWalker();
    ChunkWalker(const ChunkWalker&) = delete;
    ChunkWalker& operator=(const ChunkWalker&) = delete;

    // The next chunk, or nothing at the end of the walk.
    std::optional<RiffChunk> next();
    // Where the walk stands: where the next chunk would begin.
    uint64_t position() const noexcept { return mAt; }

    // Whether what lies from `at` to the end is chunks rather than audio
    // (what follows a data chunk left at size 0): nothing, or whole chunks
    // that reach the end or, but for one cut short by the end, close to it
    // (a header of fewer than 8 bytes, or a chunk whose body runs past the
    // end). Silence and most audio begin with no chunk id.
    bool chunksFrom(uint64_t at);

private:
    struct Search;

    const RiffBytes& mBytes;
    uint64_t mAt;
    bool mBigEndian;
    std::unique_ptr<Search> mSearch; // with Pads::Decided
};

} // namespace corvale::host
