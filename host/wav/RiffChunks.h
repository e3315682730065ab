#pragma once
// A RIFF (little-endian) or RIFX (big-endian) file's chunks, walked where
// they stand in a file: each an id of four characters, a 32-bit size in the
// file's byte order, the body, and a pad byte after a body of odd size.

#include <cstddef>
#include <cstdint>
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

// A chunk as its header stands in the file.
struct RiffChunk
{
    unsigned char id[4];
    uint32_t size; // as the header says, whatever the file holds
    uint64_t at;   // where its header begins
    uint64_t next; // where the chunk after it begins
    // An odd size whose pad byte its writer left out: the next chunk's id
    // follows the body at once, and none follows the pad byte.
    bool padMissing;

    uint64_t body() const noexcept { return at + 8; }
    bool is(const char* id4) const noexcept;
};

// Walks the chunks that begin from `from` on, each whose 8-byte header lies
// before `end`, one after the other: the next chunk begins after the pad
// byte of one of odd size, or right after its body where the writer left
// that out. The walk stops at `end` or where a header cannot be read.
class ChunkWalker
{
public:
    // The chunks of a file open as `fd`.
    ChunkWalker(int fd, uint64_t from, uint64_t end, bool bigEndian) noexcept
        : mFd(fd), mAt(from), mEnd(end), mBigEndian(bigEndian)
    {
    }
    // The chunks of a file's first bytes, held in `bytes` (which must
    // outlive the walker), to their end.
    ChunkWalker(const std::string& bytes, uint64_t from, bool bigEndian) noexcept
        : mBytes(&bytes), mAt(from), mEnd(bytes.size()), mBigEndian(bigEndian)
    {
    }

    // The next chunk, or nothing at the end of the walk.
    std::optional<RiffChunk> next() noexcept;
    // Where the walk stands: where the next chunk would begin.
    uint64_t position() const noexcept { return mAt; }

private:
    size_t read(void* to, size_t size, uint64_t at) const noexcept;

    int mFd = -1;
    const std::string* mBytes = nullptr;
    uint64_t mAt;
    uint64_t mEnd;
    bool mBigEndian;
};

// Whether what lies from `at` to `end` is chunks, each with an id and a
// size within `end`, rather than audio: what follows a data chunk left at
// size 0. Silence and audio are no chunk ids.
bool chunksFollow(int fd, uint64_t at, uint64_t end, bool bigEndian) noexcept;

} // namespace corvale::host
