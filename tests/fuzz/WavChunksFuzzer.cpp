// The WAV reader's own chunk walker and INFO reader, which read a user's
// untrusted file in `corvale-host render`, and the writer that writes back
// what they kept. The input is a WAV file's bytes; one that begins "INFO"
// is also read as an INFO list's body, in either byte order.
//
// Invariants checked for every input:
// - the walker finds the same chunks in the file as in its bytes in memory;
// - a file that a strict walk of its own finds whole (RIFF or RIFX WAVE,
//   each chunk within the file, a zero pad byte after each of odd size, the
//   last one ending the file) has its chunks found as they stand: every one
//   the render does not write anew kept, on its side of the data chunk,
//   whatever the bytes of its id, up to the first one after the data whose
//   id is four zero bytes (from where the rest are stray bytes, and so are
//   the chunks whose ids do not print right before it; after a data chunk
//   of size 0, audio), but eight zero bytes before the audio (padding),
//   and each INFO list that is made of whole items read as those items;
//   with two data chunks or two fmt chunks among those, it is refused, and
//   with no two of either in the file, not (where no chunk of odd size comes
//   before eight zero bytes or one of four zero bytes that no data chunk
//   follows, which end the chunks that reach the end from after its pad
//   byte: a read of the next chunk a byte early may then reach further, and
//   be taken);
// - such a file whose chunks' ids are none four zero bytes, with its pad
//   bytes left out as a writer that forgets them writes it, has every chunk
//   it holds read as from the whole file, wherever the chunk after each
//   chunk of odd size, read a byte late (after the pad byte), is no whole
//   chunk (where it is, the file can be read either way; see the next);
// - in every input, after each chunk of odd size the walker takes the pad
//   byte where the chunks from after it are whole (each within the bytes,
//   of an id other than four zero bytes, a pad byte of any value after each
//   of odd size) and reach exactly to the end; the input's chunks are also
//   put after a chunk of odd size without its pad byte in a file where they
//   reach the end read both with and without that byte, which the walker
//   must read with it;
// - a strictly whole file with its data chunk's size made ffmpeg's
//   "unknown" (0xFFFFFFFF) has its audio end where the data chunk's did,
//   and the same chunks kept, where no frame of the audio begins with four
//   bytes that print (the first chunk after audio of unknown length must be
//   of such an id) and the chunks after it begin with one;
// - what the reader accepts, it reads without error and the writer writes
//   without refusing (its only documented refusals are of more than a WAV
//   file holds, which an input of at most -max_len bytes cannot hold);
// - the writer's output is whole by the strict walk, its RIFF size right,
//   and holds its own header chunks, the kept chunks that stood before the
//   audio, the data chunk, the INFO items in one list (those of more than
//   2046 bytes last), and the kept chunks that stood after the audio;
// - the output read again gives the same chunks (ids, bodies, sides), the
//   same INFO items in that order, and the same plain fmt chunk's size and
//   PEAK chunk (for floats, which have one);
// - an INFO list's body the reader takes, written as a list and read again,
//   gives the same items in that order.
//
// The output has a data chunk of 0, 1 or 2 frames (of 24-bit mono PCM, or
// 32-bit float where the input's format or PEAK chunk says float), so that
// the writer's pad byte after odd audio is written too.
//
// Seeds: CORVALE_FUZZ_WRITE_SEEDS=<dir> corvale_fuzz_wav_chunks writes small
// WAV files of every header kind and chunk kind the reader knows, and two
// INFO lists' bodies, into <dir>; corpus/wav_chunks holds them, and inputs
// that found faults.

#include "FuzzSupport.h"
#include "WavBytes.h"

#include "FileIo.h"
#include "InfoList.h"
#include "RiffChunks.h"
#include "WavFile.h"
#include "WavFormat.h"
#include "WavLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using corvale::fuzz::Bytes;
using corvale::fuzz::require;
using corvale::fuzz::SeedWriter;
using namespace corvale::host;

// INFO items of more than this many bytes go last in a written list.
constexpr size_t kLongItemBytes = 2046;

// A chunk as the strict walk finds it.
struct Chunk
{
    std::string id;
    std::string body;
    uint64_t at = 0; // its header, in the file
};

// A 32-bit field, read here rather than by the reader's own code.
uint32_t field32(const std::string& bytes, size_t at, bool big)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << 8 * (big ? 3 - i : i);
    return value;
}

bool printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// An id of four zero bytes: a chunk only where a data chunk follows it.
bool silent(const std::string& id)
{
    return id == std::string(4, '\0');
}

// Eight zero bytes (an id of four and a size of 0): silence, never a chunk
// after the audio, and padding before it.
bool silence(const Chunk& chunk)
{
    return silent(chunk.id) && chunk.body.empty();
}

// The chunks of `bytes` from `from` on, each with its header and body
// within the bytes and a zero pad byte after a body of odd size, the last
// ending the bytes; with `lastUnpadded`, the last may leave out its pad byte.
// Nothing when they are not such chunks.
std::optional<std::vector<Chunk>> strictWalk(const std::string& bytes, size_t from, bool big,
                                             bool lastUnpadded)
{
    std::vector<Chunk> chunks;
    size_t at = from;
    while (at < bytes.size())
    {
        if (bytes.size() - at < 8)
            return std::nullopt;
        const uint64_t size = field32(bytes, at + 4, big);
        if (size > bytes.size() - at - 8)
            return std::nullopt;
        chunks.push_back({bytes.substr(at, 4), bytes.substr(at + 8, size), at});
        at += 8 + size;
        if (size % 2 == 1 && !(lastUnpadded && at == bytes.size()))
        {
            if (at == bytes.size() || bytes[at] != '\0')
                return std::nullopt;
            ++at;
        }
    }
    return chunks;
}

// A RIFF or RIFX WAVE file's chunks by the strict walk (its RIFF size not
// looked at); `big` is set for RIFX.
std::optional<std::vector<Chunk>> strictFile(const std::string& bytes, bool& big)
{
    if (bytes.size() < 12 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    big = bytes.compare(0, 4, "RIFX") == 0;
    if (!big && bytes.compare(0, 4, "RIFF") != 0)
        return std::nullopt;
    return strictWalk(bytes, 12, big, false);
}

// Whether chunks the strict walk found whole (of a file, or the items of
// an INFO list) are read as they stand, each pad byte taken: where no chunk
// of odd size comes before eight zero bytes or a chunk of four zero bytes
// that no data chunk follows, which end the chunks that reach the end from
// after that pad byte (a read of the next chunk a byte early may then reach
// further, and be taken).
bool readAsItStands(const std::vector<Chunk>& chunks)
{
    auto from = chunks.begin(); // the last data chunk, or the first chunk
    for (auto each = chunks.begin(); each != chunks.end(); ++each)
        if (each->id == "data")
            from = each;
    auto zero = chunks.end(); // the last of four zero bytes from there, or of silence
    for (auto each = chunks.begin(); each != chunks.end(); ++each)
        if (silence(*each) || (each >= from && silent(each->id)))
            zero = each;
    return zero == chunks.end() ||
           std::none_of(chunks.begin(), zero, [](const Chunk& c) { return c.body.size() % 2 == 1; });
}

// The items of an INFO list's body by the strict walk: its last item may
// leave out its pad byte, as the reader allows. With `asTheyStand`, only
// where the reader reads them so (see readAsItStands) and takes them: none
// is of an id of four zero bytes.
std::optional<std::vector<InfoItem>> strictInfo(const std::string& list, bool big, bool asTheyStand = false)
{
    if (list.compare(0, 4, "INFO") != 0)
        return std::nullopt;
    const auto chunks = strictWalk(list, 4, big, true);
    if (!chunks || (asTheyStand &&
                    (!readAsItStands(*chunks) || std::any_of(chunks->begin(), chunks->end(),
                                                             [](const Chunk& c) { return silent(c.id); }))))
        return std::nullopt;
    std::vector<InfoItem> items;
    for (const Chunk& chunk : *chunks)
        items.push_back({chunk.id, chunk.body});
    return items;
}

// The items in the order the writer promises: those of more than 2046 bytes
// last.
std::vector<InfoItem> writtenOrder(std::vector<InfoItem> items)
{
    std::stable_partition(items.begin(), items.end(),
                          [](const InfoItem& item) { return item.bytes.size() <= kLongItemBytes; });
    return items;
}

bool sameItems(const std::vector<InfoItem>& a, const std::vector<InfoItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const InfoItem& x, const InfoItem& y)
                      { return x.id == y.id && x.bytes == y.bytes; });
}

bool sameChunks(const std::vector<WavChunk>& a, const std::vector<WavChunk>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const WavChunk& x, const WavChunk& y)
                      { return x.id == y.id && x.body == y.body && x.afterAudio == y.afterAudio; });
}

bool writtenAnew(const std::string& id)
{
    for (const char* own : {"fmt ", "fact", "data", "PEAK", "JUNK", "PAD "})
        if (id == own)
            return true;
    return false;
}

// A memory file holding `bytes`.
int fileOf(const std::string& bytes)
{
    const int fd = memoryFile(bytes);
    require(fd >= 0, "a memory file takes the input");
    return fd;
}

std::string contents(int fd)
{
    const off_t size = lseek(fd, 0, SEEK_END);
    require(size >= 0, "a memory file has a size");
    std::string bytes(static_cast<size_t>(size), '\0');
    require(readFully(fd, bytes.data(), bytes.size(), 0) == bytes.size(), "a memory file reads back");
    return bytes;
}

// The walker over the file and over its bytes in memory finds the same.
void checkWalkers(int fd, const std::string& bytes, bool big)
{
    const RiffBytes file(fd, 0, bytes.size()), memory(bytes);
    ChunkWalker inFile(file, 12, big);
    ChunkWalker inMemory(memory, 12, big);
    for (;;)
    {
        const auto a = inFile.next();
        const auto b = inMemory.next();
        require(a.has_value() == b.has_value(), "the walkers end together");
        if (!a)
            break;
        require(std::memcmp(a->id, b->id, 4) == 0 && a->size == b->size && a->at == b->at &&
                    a->next == b->next && a->padMissing == b->padMissing,
                "the walkers find the same chunk");
    }
    require(inFile.position() == inMemory.position(), "the walkers end at the same place");
}

// What `check` throws as std::runtime_error, or nothing.
template <typename Check>
std::optional<std::string> refusalOf(Check check)
{
    try
    {
        check();
    }
    catch (const std::runtime_error& error)
    {
        return std::string(error.what());
    }
    return std::nullopt;
}

// What a strictly whole file holds as the reader is to find it.
struct Expected
{
    std::vector<Chunk> kept;
    uint64_t chunksEnd = 0;
    bool dataToEnd = false;
    int data = 0, formats = 0; // of the chunks the reader walks
};

Expected expectedOf(const std::vector<Chunk>& chunks, size_t fileSize)
{
    Expected expected;
    expected.chunksEnd = fileSize;
    // After the data chunk, the chunks the reader takes end at the first of
    // four zero bytes, and before the chunks of ids that do not print right
    // before it, which nothing whole follows.
    size_t taken = chunks.size();
    const auto data =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.id == "data"; });
    if (data != chunks.end())
    {
        const auto first = static_cast<size_t>(data - chunks.begin()) + 1;
        size_t zero = first;
        while (zero < chunks.size() && !silent(chunks[zero].id))
            ++zero;
        if (zero < chunks.size())
        {
            taken = zero;
            while (taken > first && !printable(chunks[taken - 1].id))
                --taken;
        }
        // After a data chunk of size 0, chunks that reach the end; else
        // audio to the end.
        if (data->body.empty() && first < chunks.size() && zero < chunks.size())
        {
            expected.dataToEnd = true;
            taken = first;
        }
    }
    for (size_t i = 0; i < taken; ++i)
    {
        expected.data += chunks[i].id == "data" ? 1 : 0;
        expected.formats += chunks[i].id == "fmt " ? 1 : 0;
        if (!writtenAnew(chunks[i].id) && !silence(chunks[i]))
            expected.kept.push_back(chunks[i]);
    }
    if (!expected.dataToEnd && taken < chunks.size())
        expected.chunksEnd = chunks[taken].at;
    return expected;
}

// The layout of a strictly whole file as found; false, not compared, where
// it has two data chunks: what follows an empty first one may then be read
// as chunks up to the second (whose audio reaches to the end), and the file
// refused, rather than as audio; nor where it is not read as it stands.
bool checkStrictLayout(const std::vector<Chunk>& chunks, const WavLayout& layout, size_t fileSize)
{
    const Expected expected = expectedOf(chunks, fileSize);
    const bool refused = refusalOf([&] { checkChunks(layout, "input"); }).has_value();
    const bool twoOfOne = expected.data > 1 || expected.formats > 1;
    if (!readAsItStands(chunks))
        return false;
    require(!twoOfOne || refused, "a whole file with two data or two fmt chunks is refused");
    if (std::count_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.id == "data"; }) > 1)
        return false;
    require(twoOfOne || !refused,
            "a whole file with one data chunk and no two fmt chunks where it is read is not refused");
    require(layout.kept.size() == expected.kept.size(), "a whole file's kept chunks are all found");
    for (size_t i = 0; i < expected.kept.size(); ++i)
    {
        const RiffChunk& found = layout.kept[i];
        const Chunk& chunk = expected.kept[i];
        require(std::memcmp(found.id, chunk.id.data(), 4) == 0 && found.at == chunk.at &&
                    found.size == chunk.body.size() && !found.padMissing,
                "a whole file's kept chunk is found as it stands");
    }
    require(layout.dataToEnd == expected.dataToEnd, "a whole file's data chunk reaches as far as it says");
    require(layout.chunksEnd == expected.chunksEnd, "a whole file's chunks end where its whole chunks do");
    require(layout.padsLeftOut.empty(), "a whole file has no chunk without its pad byte");
    const auto data =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.id == "data"; });
    require(layout.hasData == (data != chunks.end()) && (!layout.hasData || layout.dataAt == data->at),
            "a whole file's data chunk is found");
    return true;
}

// What the reader says of a file libsndfile may not read, its refusal of
// chunks that leave no one reading, and its check of the data chunk: a line
// of printable characters (bytes of the file's that do not print are given
// in hexadecimal); of a file of a few kilobytes, never that it is too large;
// of a strictly whole file, nothing about a chunk or a data chunk cut short.
void checkRefusals(const WavLayout& layout, bool whole)
{
    const std::string reason = unreadableReason(layout);
    require(printable(reason), "a reason is a line of printable characters");
    if (const auto message = refusalOf([&] { checkChunks(layout, "input"); }))
    {
        require(message->rfind("input: ", 0) == 0 && printable(*message),
                "a refusal is a line that names the file");
        require(!whole || message->rfind("input: two ", 0) == 0, "a whole file's chunks end within it");
    }
    if (const auto message = refusalOf([&] { checkDataChunk(layout, "input"); }))
    {
        require(message->rfind("input: truncated WAV file: ", 0) == 0 && printable(*message),
                "a data chunk of a file of a few kilobytes is refused only as cut short");
        require(!whole, "a whole file's data chunk is not cut short");
    }
}

// What the reader reads of a strictly whole file's kept chunks.
void checkStrictInfo(const std::vector<Chunk>& chunks, const WavLayout& layout, const WavInfo& info,
                     size_t fileSize)
{
    std::vector<WavChunk> expectedChunks;
    std::vector<InfoItem> expectedItems;
    for (const Chunk& chunk : expectedOf(chunks, fileSize).kept)
    {
        if (chunk.id == "LIST")
        {
            if (const auto items = strictInfo(chunk.body, layout.bigEndian, true))
            {
                expectedItems.insert(expectedItems.end(), items->begin(), items->end());
                continue;
            }
            // A list the strict walk does not take may still be one the
            // reader takes (a pad byte left out within it): its own answer.
            std::vector<InfoItem> items;
            if (readInfoItems(chunk.body, layout.bigEndian, items))
            {
                expectedItems.insert(expectedItems.end(), items.begin(), items.end());
                continue;
            }
        }
        expectedChunks.push_back({chunk.id, chunk.body, layout.hasData && chunk.at > layout.dataAt});
    }
    require(sameChunks(info.chunks, expectedChunks), "a whole file's chunks are read as they stand");
    require(sameItems(info.infoItems, expectedItems), "a whole file's INFO items are read as they stand");
}

// An INFO list's body read, written as a list and read again.
void checkInfoList(const std::string& list, bool big)
{
    std::vector<InfoItem> items;
    const bool taken = readInfoItems(list, big, items);
    if (const auto strict = strictInfo(list, big, true))
        require(taken && sameItems(items, *strict), "an INFO list of whole items is read as they stand");
    if (!taken)
    {
        require(items.empty(), "an INFO list refused adds no items");
        return;
    }
    std::string written;
    try
    {
        written = infoChunk(items, big, "list");
    }
    catch (const std::runtime_error&)
    {
        require(false, "the items of an INFO list that was read can be written");
    }
    if (items.empty())
    {
        require(written.empty(), "no items write no list");
        return;
    }
    const auto chunks = strictWalk(written, 0, big, false);
    require(chunks && chunks->size() == 1 && (*chunks)[0].id == "LIST",
            "an INFO list is written as one chunk");
    const auto again = strictInfo((*chunks)[0].body, big);
    require(again && sameItems(*again, writtenOrder(items)),
            "a written INFO list holds its items, long ones last");
    std::vector<InfoItem> reread;
    require(readInfoItems((*chunks)[0].body, big, reread) && sameItems(reread, *again),
            "a written INFO list reads back");
}

struct ReadBack
{
    WavLayout layout;
    WavInfo info;
};

// A file's layout and kept chunks, as the reader finds them.
ReadBack readFile(int fd, uint64_t size)
{
    const RiffBytes file(fd, 0, size);
    ReadBack read{scanLayout(file), {}};
    try
    {
        readKeptChunks(file, read.layout, "file", read.info);
    }
    catch (const std::runtime_error&)
    {
        // It holds no more than a WAV file can, and a memory file has no
        // read errors.
        require(false, "the kept chunks of a file of a few kilobytes read");
    }
    return read;
}

// Whether the bytes at `at` may read as a whole chunk (as ChunkWalker may
// take them: an id other than four zero bytes and its body within the
// bytes, or a data chunk).
bool wholeChunkAt(const std::string& bytes, uint64_t at, bool big)
{
    if (at > bytes.size() || bytes.size() - at < 8 || silent(bytes.substr(at, 4)))
        return false;
    return bytes.compare(at, 4, "data") == 0 || field32(bytes, at + 4, big) <= bytes.size() - at - 8;
}

// Whether the bytes from `at` are whole chunks to exactly the end: each
// within the bytes, of an id other than four zero bytes, a pad byte of any
// value after one of odd size (but the last).
bool wholeToTheEnd(const std::string& bytes, uint64_t at, bool big)
{
    while (at < bytes.size())
    {
        if (bytes.size() - at < 8 || silent(bytes.substr(at, 4)))
            return false;
        const uint64_t size = field32(bytes, at + 4, big);
        if (size > bytes.size() - at - 8)
            return false;
        at += 8 + size;
        if (size % 2 == 1 && at < bytes.size())
            ++at;
    }
    return at == bytes.size();
}

// After each chunk of odd size (but the last), the walker takes the pad
// byte where the chunks from after it are whole to the end, whatever the
// chunks from right after the body reach.
void checkPadDecisions(const std::string& bytes, bool big)
{
    const RiffBytes memory(bytes);
    ChunkWalker walker(memory, 12, big);
    while (const auto chunk = walker.next())
    {
        const uint64_t bodyEnd = chunk->body() + chunk->size;
        if (chunk->size % 2 == 1 && bodyEnd < bytes.size() && wholeToTheEnd(bytes, bodyEnd + 1, big))
            require(chunk->next == bodyEnd + 1,
                    "where the chunks after a pad byte reach the end, it is taken");
    }
}

// The input's chunks (all after a RIFF file's header, or all of a file that
// is none), where they are whole to the end, put after a chunk of odd size
// without its pad byte, in a chunk read from right after its body that
// reaches the end too: the pad byte is taken. Read after the pad byte, that
// chunk's id and size ("xyz", its size's low byte; its size's upper bytes
// and its body's first byte, zero) are a chunk of `filler` bytes, which the
// input's chunks follow after a pad byte of its own where that is odd.
void checkATie(const std::string& bytes)
{
    const bool riff = bytes.compare(0, 4, "RIFF") == 0;
    if (riff && bytes.size() < 12)
        return;
    const std::string chunks = riff ? bytes.substr(12) : bytes;
    if (bytes.compare(0, 4, "RIFX") == 0 || chunks.empty() || !wholeToTheEnd(chunks, 0, false))
        return;
    // The size fills the chunk to the end, and gives the filler's length.
    uint64_t size = 0, filler = 0;
    for (;; ++filler)
    {
        size = 1 + filler + (filler & 1) + chunks.size();
        if (size >> 8 <= filler)
            break;
    }
    if (size >> 8 != filler)
        return;
    std::string tie = std::string("RIFF....WAVEZq9x") + std::string("\3\0\0\0odd", 7) + "Wxyz";
    appendSize32(tie, size, false);
    tie += std::string(1 + filler + (filler & 1), '\0') + chunks;
    tie = withRiffSize(tie);
    require(wholeToTheEnd(tie, 23, false) && wholeToTheEnd(tie, 24, false),
            "a tie reaches the end both ways");
    const RiffBytes memory(tie);
    ChunkWalker walker(memory, 12, false);
    walker.next();
    require(walker.position() == 24, "where both readings reach the end, the pad byte is taken");
    checkPadDecisions(tie, false);
}

// A strictly whole file whose ids are none four zero bytes, written again
// without its pad bytes, reads as the whole file did where it can be read
// only so: where the chunk after each chunk of odd size, read after the pad
// byte, would be no whole chunk.
void checkPadsLeftOut(const std::vector<Chunk>& chunks, const ReadBack& whole, const std::string& bytes,
                      bool big)
{
    const bool anyOdd =
        std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.body.size() % 2 == 1; });
    if (!anyOdd || std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return silent(c.id); }))
        return;
    std::string unpadded = bytes.substr(0, 12);
    std::vector<uint64_t> lateReads; // where the chunk after an odd one would be read after the pad byte
    for (const Chunk& chunk : chunks)
    {
        unpadded += bytes.substr(chunk.at, 8) + chunk.body;
        if (chunk.body.size() % 2 == 1)
            lateReads.push_back(unpadded.size() + 1);
    }
    unpadded = withRiffSize(unpadded);
    if (std::any_of(lateReads.begin(), lateReads.end(),
                    [&](uint64_t at) { return wholeChunkAt(unpadded, at, big); }))
        return;
    const int fd = fileOf(unpadded);
    const ReadBack read = readFile(fd, unpadded.size());
    ::close(fd);
    require(read.layout.hasData == whole.layout.hasData && read.layout.dataSize == whole.layout.dataSize &&
                read.layout.dataToEnd == whole.layout.dataToEnd,
            "a file whose pad bytes were left out has its data chunk found");
    require(sameChunks(read.info.chunks, whole.info.chunks) &&
                sameItems(read.info.infoItems, whole.info.infoItems),
            "every whole chunk of a file whose pad bytes were left out comes back");
}

// A strictly whole file with one data chunk, its size made a placeholder
// (ffmpeg's "unknown", sox's of a stream), has its audio end where the data
// chunk's did, with the same chunks kept, where the chunks after it begin
// with an id that prints and reach the end (no id of four zero bytes among
// them), where its audio is whole frames, and where no frame of it begins
// with four bytes that print: no earlier end can then be taken.
void checkPlaceholderSizes(const std::vector<Chunk>& chunks, const ReadBack& whole, const std::string& bytes,
                           bool big)
{
    const auto data =
        std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.id == "data"; });
    const auto fmt = std::find_if(chunks.begin(), data, [](const Chunk& c) { return c.id == "fmt "; });
    if (data == chunks.end() || data + 1 == chunks.end() || fmt == data || fmt->body.size() < 14 ||
        whole.layout.dataToEnd || !printable(data[1].id) ||
        std::any_of(data + 1, chunks.end(), [](const Chunk& c) { return silent(c.id) || c.id == "data"; }))
        return;
    // The fmt chunk's bytes of a frame, as the reader takes them (1 for 0).
    const auto byte = [&](size_t at) { return uint32_t{static_cast<unsigned char>(fmt->body[at])}; };
    const uint32_t frameBytes = std::max(1u, big ? byte(12) << 8 | byte(13) : byte(13) << 8 | byte(12));
    const uint64_t audio = data->body.size(), body = data->at + 8;
    if (audio % frameBytes != 0)
        return;
    for (uint64_t at = 0; at < audio; at += frameBytes)
        for (const uint64_t each : {body + at, body + at + (at % 2)})
            if (printable(bytes.substr(static_cast<size_t>(each), 4)))
                return;
    for (const uint32_t size : {0xFFFFFFFFu, 0x7FFFF000u / frameBytes * frameBytes})
    {
        std::string placeholder = bytes;
        appendSize32(placeholder, size, big);
        placeholder.replace(static_cast<size_t>(data->at + 4), 4, placeholder.substr(bytes.size()));
        placeholder.resize(bytes.size());
        const int fd = fileOf(placeholder);
        const ReadBack read = readFile(fd, placeholder.size());
        ::close(fd);
        require(read.layout.hasData && !read.layout.dataToEnd && read.layout.audioBytes() == audio &&
                    read.layout.chunksEnd == whole.layout.chunksEnd && read.layout.padsLeftOut.empty(),
                "a placeholder size's audio ends where the chunks after it begin");
        require(sameChunks(read.info.chunks, whole.info.chunks) &&
                    sameItems(read.info.infoItems, whole.info.infoItems),
                "the chunks after a placeholder size's audio come back");
    }
}

// The writer's output: whole, its header chunks, then the chunks and list.
void checkOutput(const std::string& out, const WavInfo& written, bool peak, uint64_t dataBytes)
{
    bool big = false;
    const auto chunks = strictFile(out, big);
    require(chunks.has_value(), "the output is whole");
    require(big == written.bigEndian, "the output has the input's byte order");
    require(field32(out, 4, big) == out.size() - 8, "the output's RIFF size counts it all");
    size_t at = 0;
    bool hasPeak = false;
    while (at < chunks->size() &&
           ((*chunks)[at].id == "fmt " || (*chunks)[at].id == "fact" || (*chunks)[at].id == "PEAK"))
        hasPeak = hasPeak || (*chunks)[at++].id == "PEAK";
    require(at > 0 && (*chunks)[0].id == "fmt ", "the output begins with its fmt chunk");
    const size_t fmtSize = written.extensible && !written.bigEndian ? 40
                           : written.formatExtensionSize            ? 18
                                                                    : 16;
    require((*chunks)[0].body.size() == fmtSize, "the output's fmt chunk has its size");
    require(hasPeak == peak, "the output has a PEAK chunk where the input had one");

    std::vector<Chunk> expected;
    for (const WavChunk& chunk : written.chunks)
        if (!chunk.afterAudio)
            expected.push_back({chunk.id, chunk.body, 0});
    expected.push_back({"data", std::string(dataBytes, '\0'), 0});
    const std::string list = infoChunk(written.infoItems, written.bigEndian, "output");
    const size_t listAt = expected.size();
    if (!list.empty())
        expected.push_back({"LIST", list.substr(8, field32(list, 4, big)), 0});
    for (const WavChunk& chunk : written.chunks)
        if (chunk.afterAudio)
            expected.push_back({chunk.id, chunk.body, 0});
    require(chunks->size() - at == expected.size(), "the output holds the header, chunks, data and list");
    for (size_t i = 0; i < expected.size(); ++i)
        require((*chunks)[at + i].id == expected[i].id && (*chunks)[at + i].body == expected[i].body,
                "the output holds each chunk in its place");
    if (!list.empty())
    {
        const auto items = strictInfo(expected[listAt].body, big);
        require(items && sameItems(*items, writtenOrder(written.infoItems)),
                "the output's INFO list holds the items, long ones last");
    }
}

// The file read, written back with a few frames, and read again.
void checkRoundTrip(const std::string& bytes, const WavLayout& layout, WavInfo info)
{
    const bool floats = layout.formatTag == 3 || layout.hasPeak;
    info.channels = 1;
    info.sampleRate = 48000;
    info.format = floats ? WavSampleFormat::Float32 : WavSampleFormat::Pcm24;
    info.bigEndian = layout.bigEndian;
    info.extensible = layout.formatTag == 0xFFFE;
    const int32_t frames = static_cast<int32_t>(bytes.size() % 3);
    const float silence[2] = {0.0f, 0.0f};
    const float* const channels[] = {silence};

    const int out = fileOf("");
    try
    {
        WavWriter writer(dup(out), "output", info);
        writer.write(channels, frames);
        writer.close();
    }
    catch (const std::runtime_error& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        require(false, "the writer writes what the reader read");
    }
    const std::string written = contents(out);
    try
    {
        checkWrittenWav(out, "output");
    }
    catch (const std::runtime_error&)
    {
        require(false, "the output passes the writer's own check");
    }
    const bool peak = floats && info.peakChunk;
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * encodingOf(info.format).bytes;
    checkOutput(written, info, peak, dataBytes);

    const ReadBack again = readFile(out, written.size());
    ::close(out);
    const WavLayout& layout2 = again.layout;
    require(layout2.wav && layout2.bigEndian == info.bigEndian && layout2.hasData && !layout2.dataToEnd &&
                layout2.dataSize == dataBytes && layout2.chunksEnd == written.size() &&
                !layout2.formatAfterData && layout2.padsLeftOut.empty() && unreadableReason(layout2).empty(),
            "the output's layout is regular");
    try
    {
        checkDataChunk(layout2, "output");
    }
    catch (const std::runtime_error&)
    {
        require(false, "the output's data chunk holds what it says");
    }
    require(sameChunks(again.info.chunks, info.chunks), "the chunks read back the same, on their sides");
    require(sameItems(again.info.infoItems, writtenOrder(info.infoItems)),
            "the INFO items read back the same, long ones last");
    require(again.info.formatExtensionSize == info.formatExtensionSize, "the fmt chunk's size comes back");
    require(again.info.peakChunk == peak, "a float file's PEAK chunk comes back");
}

// Seeds: WAV files and INFO lists.
std::string fmtBody(uint16_t tag, uint16_t bits, bool big, size_t size = 16)
{
    std::string body;
    const auto field16 = [&](uint16_t value)
    {
        std::string field;
        appendSize32(field, value, big);
        body += big ? field.substr(2) : field.substr(0, 2);
    };
    const uint32_t frameBytes = bits / 8u;
    field16(tag);
    field16(1);
    appendSize32(body, 48000, big);
    appendSize32(body, 48000 * frameBytes, big);
    field16(static_cast<uint16_t>(frameBytes));
    field16(bits);
    if (size >= 18)
        field16(static_cast<uint16_t>(size - 18));
    if (tag == 0xFFFE)
    {
        field16(bits);                // valid bits
        appendSize32(body, 0x4, big); // front centre
        // The sub-format: float's GUID.
        body += std::string("\x03\0\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 16);
    }
    body.resize(size, '\0');
    return body;
}

// A WAV file of the chunks, with the pad byte after each of odd size, or
// without, as a writer that forgets it writes them.
std::string wav(const std::vector<std::pair<std::string, std::string>>& chunks, bool big, bool padded = true)
{
    std::string bytes = std::string(big ? "RIFX" : "RIFF") + std::string(4, '\0') + "WAVE";
    for (const auto& [id, body] : chunks)
        if (padded)
            appendChunk(bytes, id, body, big);
        else
        {
            bytes += id;
            appendSize32(bytes, body.size(), big);
            bytes += body;
        }
    return withRiffSize(bytes);
}

std::string infoBody(bool big)
{
    std::string body = "INFO";
    appendChunk(body, "INAM", std::string("Take 3\0", 7), big);
    appendChunk(body, "ICMT", std::string("first\0second\0", 13), big);
    appendChunk(body, "INAM", std::string("Take 4\0", 7), big);
    appendChunk(body, "ICOP", std::string(2100, 'c') + '\0', big);
    appendChunk(body, "IART", "Someone", big); // odd, no zero byte
    appendChunk(body, "IGNR", "", big);
    appendChunk(body, "IPRT", "7", big);
    return body;
}

std::string peakBody(bool big)
{
    std::string body;
    appendSize32(body, 1, big); // version
    appendSize32(body, 0, big); // time
    appendSize32(body, 0x3F000000, big);
    appendSize32(body, 0, big);
    return body;
}

struct Fuzzer
{
    void writeSeeds(const SeedWriter& seeds) const
    {
        const auto save = [&](const std::string& name, const std::string& bytes)
        { seeds.write(name, Bytes(bytes.begin(), bytes.end())); };
        const std::string pcm = fmtBody(1, 16, false);
        const std::string audio(6, '\x11');
        save("pcm16", wav({{"fmt ", pcm}, {"data", audio}}, false));
        save("float-fmt18-peak", wav({{"fmt ", fmtBody(3, 32, false, 18)},
                                      {"fact", std::string("\3\0\0\0", 4)},
                                      {"PEAK", peakBody(false)},
                                      {"data", std::string(12, '\0')}},
                                     false));
        save("extensible", wav({{"fmt ", fmtBody(0xFFFE, 32, false, 40)},
                                {"fact", std::string("\1\0\0\0", 4)},
                                {"PEAK", peakBody(false)},
                                {"data", std::string(4, '\0')},
                                {"iXML", "<BWFXML/>"}},
                               false));
        std::string cue;
        appendSize32(cue, 1, true);
        for (const uint32_t value : {1u, 2u})
            appendSize32(cue, value, true);
        cue += "data";
        for (const uint32_t value : {0u, 0u, 2u})
            appendSize32(cue, value, true);
        std::string adtl = "adtl";
        appendChunk(adtl, "labl", std::string("\0\0\0\1Verse\0", 10), true);
        appendChunk(adtl, "note", std::string("\0\0\0\1Louder\0", 11), true);
        save("rifx-bext-ixml-cue-adtl", wav({{"fmt ", fmtBody(1, 24, true)},
                                             {"bext", std::string(602, 'b') + "A=PCM\r\n"},
                                             {"iXML", "<BWFXML><SCENE>12</SCENE></BWFXML>"},
                                             {"cue ", cue},
                                             {"data", std::string(9, '\x22')},
                                             {"LIST", adtl}},
                                            true));
        for (const bool big : {false, true})
        {
            std::string shortList = "INFO";
            appendChunk(shortList, "ISFT", "Lavf", big);
            shortList += "IK"; // not whole items
            save(big ? "rifx-info-lists" : "info-lists", wav({{"fmt ", fmtBody(1, 16, big)},
                                                              {"LIST", infoBody(big)},
                                                              {"JUNK", std::string(28, '\0')},
                                                              {"data", audio},
                                                              {"LIST", "INFO"}, // no items
                                                              {"LIST", shortList}},
                                                             big));
            save(big ? "rifx-info-body" : "info-body", infoBody(big));
        }
        save("odd-chunks", wav({{"fmt ", pcm},
                                {"Zq9x", "odd!!"},
                                {"\x01\x02\x03\x04", "bin"},
                                {"PAD ", std::string(6, '\0')},
                                {"data", std::string(3, '\x33')},
                                {"mine", "evenly"},
                                {"zz z", "odd"}},
                               false));
        // The data chunk's sizes that reach to the end of the file: 0 with
        // audio after it, "unknown", sox's; and 0 with chunks after it.
        const std::string header = wav({{"fmt ", pcm}}, false);
        const auto withData = [&](uint32_t size, const std::string& after)
        {
            std::string bytes = header + "data";
            appendSize32(bytes, size, false);
            return withRiffSize(bytes + after);
        };
        save("data-size-0-audio", withData(0, std::string(8, '\x44')));
        save("data-size-0-chunks", withData(0, "iXML" + std::string("\4\0\0\0<x/>", 8)));
        save("data-size-unknown", withData(0xFFFFFFFFu, std::string(10, '\x55')));
        save("data-size-sox", withData(0x7FFFF000u, std::string(10, '\x66')));
        // A chunk of odd size without its pad byte, and stray bytes at the end.
        std::string unpadded = header + "abcd";
        appendSize32(unpadded, 3, false);
        unpadded += "xyz";
        appendChunk(unpadded, "data", audio, false);
        unpadded += "LIST";
        appendSize32(unpadded, 1000, false);
        unpadded += "INFOINAM";
        save("unpadded-and-stray", unpadded);
        // Chunks of odd size followed by ones whose id and size, read a byte
        // late, print (a bext of 602 bytes, an INFO list of 38), the data
        // chunk's audio of odd size among them: whole, and as a writer that
        // leaves out the pad bytes writes them.
        std::string info38 = "INFO";
        appendChunk(info38, "INAM", std::string("Take 3 of the session, B.\0", 26), false);
        const std::vector<std::pair<std::string, std::string>> odd = {
            {"fmt ", fmtBody(1, 24, false)},  {"Zq9x", "odd!!"}, {"bext", std::string(602, 'b')},
            {"data", std::string(9, '\x77')}, {"LIST", info38},  {"Zq9x", "odd!!"}};
        save("odd-chunks-printable-sizes", wav(odd, false));
        save("pads-left-out", wav(odd, false, false));
        // An empty data chunk followed by chunks, the last cut short; two
        // data chunks.
        std::string cutShort = "iXML";
        appendSize32(cutShort, 100, false);
        save("data-size-0-chunks-cut-short",
             withData(0, "LIST" + std::string("\x26\0\0\0", 4) + info38 + cutShort + "<BWFXML>"));
        save("two-data", wav({{"fmt ", pcm}, {"data", audio}, {"iXML", "<x/>"}, {"data", audio}}, false));
        // Chunks after the audio whose ids do not print, one of four zero
        // bytes among them.
        save("after-audio-ids", wav({{"fmt ", pcm},
                                     {"data", audio},
                                     {"\xE9t\xE9 ", "summer"},
                                     {std::string("j\n\0\x7F", 4), "abc"},
                                     {"LIST", "INFO"}},
                                    false));
        save("after-audio-zero-id", wav({{"fmt ", pcm},
                                         {"data", audio},
                                         {"abcd", "wxyz"},
                                         {std::string(4, '\0'), "zz"},
                                         {"iXML", "<x/>"}},
                                        false));
        // Chunks after audio of a placeholder size, sox's and ffmpeg's.
        std::string tail;
        appendChunk(tail, "cue ", std::string(4, '\0'), false);
        appendChunk(tail, "LIST", info38, false);
        save("data-size-unknown-chunks", withData(0xFFFFFFFFu, audio + tail));
        save("data-size-sox-chunks", withData(0x7FFFF000u, audio + tail));
        // Read from right after the odd chunk's body, "WXYZ" of 34 bytes
        // reaches the end; read after its pad byte, "XYZ\"" of 0 bytes and
        // "abcd" of 25 (its pad byte left out at the end) do too.
        std::string tie = header + "Zq9x";
        appendSize32(tie, 3, false);
        tie += "oddWXYZ";
        appendSize32(tie, 34, false);
        tie += std::string(1, '\0') + "abcd";
        appendSize32(tie, 25, false);
        save("both-readings-whole", withRiffSize(tie + std::string(25, 'a')));
    }

    void run(const uint8_t* data, size_t size) const
    {
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        if (bytes.compare(0, 4, "INFO") == 0)
            for (const bool big : {false, true})
                checkInfoList(bytes, big);

        const int fd = fileOf(bytes);
        const bool rifx = bytes.compare(0, 4, "RIFX") == 0;
        checkWalkers(fd, bytes, rifx);
        const ReadBack read = readFile(fd, bytes.size());
        ::close(fd);
        bool big = false;
        const auto strict = strictFile(bytes, big);
        require(!strict || (read.layout.wav && read.layout.bigEndian == big), "a whole WAV file is one");
        checkATie(bytes);
        if (!read.layout.wav)
        {
            require(read.layout.kept.empty() && read.info.chunks.empty() && read.info.infoItems.empty(),
                    "what is no WAV file has no chunks");
            return;
        }
        checkRefusals(read.layout, strict && readAsItStands(*strict));
        checkPadDecisions(bytes, rifx);
        if (strict && checkStrictLayout(*strict, read.layout, bytes.size()))
        {
            checkStrictInfo(*strict, read.layout, read.info, bytes.size());
            checkPadsLeftOut(*strict, read, bytes, big);
            checkPlaceholderSizes(*strict, read, bytes, big);
        }
        // What the reader refuses (two data chunks, ...) is not written.
        if (!refusalOf([&] { checkChunks(read.layout, "input"); }))
            checkRoundTrip(bytes, read.layout, read.info);
    }
};
} // namespace

CORVALE_FUZZ_TARGET(Fuzzer)
