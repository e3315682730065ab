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
// An id of four printable characters (' ' to '~').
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
    // A header of eight zero bytes: silence, never a chunk after the audio;
    // before it, padding.
    bool isSilence() const noexcept;
};

// Walks the chunks that begin from `from` on, each whose 8-byte header lies
// within the bytes, one after the other, whatever their ids, to the end of
// the bytes or to where a header cannot be read. The next chunk begins after
// the pad byte of one of odd size, or, with Pads::Decided, right after its
// body where the chunks that follow show that its writer left that byte out.
//
// Where chunks may give way to other bytes (after a file's audio: stray
// bytes, zero bytes, or the audio itself where its length is not given), a
// chunk is taken for one where it is whole: its header and body lie within
// the bytes, its header is not eight zero bytes (silence), and, where a byte
// of its id does not print (is not ' ' to '~'), it is followed at once,
// after its pad byte as below, by the end of the bytes or by another whole
// chunk; where its id is four zero bytes, by whole chunks among which is a
// data chunk (as before the audio, where the walk reads every chunk; after
// it, zero bytes are silence). An id that prints needs nothing more; one of
// other bytes is taken where its size leads exactly to where the chunks go
// on, which the bytes of audio or of a chunk cut short seldom do. The whole
// chunks that follow one another from a position reach as far as the last
// of them ends; they end "cut short" where the end leaves room for less
// than a header (8 bytes) after them, or where a chunk of an id that prints
// follows them whose body runs past the end. A data chunk whose body runs
// past the end, or whose size says "unknown" (0xFFFFFFFF), reaches to the
// end, as its audio does; so does one followed by what is not chunks (see
// restIsChunks).
//
// Pads::Decided: after a chunk of odd size whose body ends before the end,
// the next chunk is read after the pad byte where the whole chunks from there
// reach to the end (whatever the chunks from right after the body reach: so
// where both do, the pad byte is taken, as the format asks); else right after
// the body where the whole chunks from there reach further than those from
// after the pad byte; else after the pad byte. A missing pad byte most often
// leaves the next chunk's id and size one byte out of place, where they read
// as a chunk cut short or as no whole chunk at all. How far the chunks reach
// from each position is found once, whatever pad bytes are left out, and
// without recursion: where no pad byte is left out, the walk reads the
// headers after the first chunk of odd size once more than Pads::Present
// does.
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
    // The walk goes on from `at`.
    void moveTo(uint64_t at) noexcept { mAt = at; }

    // Whether a whole chunk (see above) begins at `at`.
    bool wholeChunkAt(uint64_t at);

    // Whether what lies from `at` to the end is chunks rather than audio
    // whose length is not given: nothing, whole chunks that reach exactly to
    // the end, or whole chunks, the first of an id that prints, that reach to
    // one last chunk cut short by the end. Silence never begins a chunk, and
    // most audio begins with no id that prints and no size that leads to
    // where chunks go on.
    bool restIsChunks(uint64_t at);

    // Where audio that begins at `audioAt` and whose length is not given
    // (only that it is at least `leastBytes`, at most `mostBytes`, and whole
    // frames of `frameBytes` bytes) ends and chunks begin: the first of its
    // possible ends, frame by frame, after which (after a pad byte where the
    // audio's length is odd, or, where its writer left that out, at once)
    // whole chunks, the first of an id that prints, reach exactly to the end
    // of the bytes. Nothing where there is none before the end. Stricter than
    // restIsChunks, as it looks at each of the millions of frames of a file:
    // there, some audio would read as a whole chunk followed by one cut short
    // every few megabytes, and quiet audio right before the chunks, whose
    // bytes do not print, as a whole chunk that leads to them.
    struct AudioEnd
    {
        uint64_t audioBytes; // from audioAt
        uint64_t chunksAt;   // where the first chunk begins
    };
    std::optional<AudioEnd> findAudioEnd(uint64_t audioAt, uint64_t leastBytes, uint64_t mostBytes,
                                         uint32_t frameBytes);

private:
    struct Search;
    Search& search();

    const RiffBytes& mBytes;
    uint64_t mAt;
    bool mBigEndian;
    std::unique_ptr<Search> mSearch; // with Pads::Decided, or once asked where chunks are
};

} // namespace corvale::host
