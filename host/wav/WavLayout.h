#pragma once
// A WAV file's chunks as the reader finds them itself, and what they tell
// of a file libsndfile cannot read or would read other than as it stands.

#include "RiffChunks.h"
#include "WavInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvale::host
{

// A regular WAV file's chunks as the reader finds them itself.
struct WavLayout
{
    bool wav = false; // starts as a RIFF or RIFX WAVE file
    bool bigEndian = false;
    uint64_t fileSize = 0;
    bool hasData = false;
    uint64_t dataAt = 0;    // the data chunk's header
    uint32_t dataSize = 0;  // as the chunk says
    bool dataToEnd = false; // its audio reaches to the end of the file
    // The bytes of audio of a data chunk whose placeholder size (sox's,
    // ffmpeg's) does not say them, where whole chunks follow the audio (see
    // scanLayout).
    std::optional<uint32_t> audioBeforeChunks;
    bool hasFormat = false;
    uint64_t formatAt = 0; // the fmt chunk's header
    bool formatAfterData = false;
    uint32_t formatSize = 0;
    uint16_t formatTag = 0;             // as the fmt chunk says (0xFFFE: extensible)
    std::optional<uint32_t> sampleRate; // as the fmt chunk says
    uint32_t blockAlign = 0;            // the bytes of a frame, as the fmt chunk says
    bool hasPeak = false;
    // A second data chunk or fmt chunk (the first that comes after the one
    // found), whole or not.
    std::optional<RiffChunk> secondData, secondFormat;
    // The chunk before any data chunk whose body runs past the end of the
    // file (where the walk stopped).
    std::optional<RiffChunk> pastTheEnd;
    // Where the file leaves out a pad byte (the chunk after one of odd size
    // begins right after its body), before its end, in ascending order:
    // libsndfile reads the file with a zero byte in each of those places.
    std::vector<uint64_t> padsLeftOut;
    // The chunks a render keeps (ChunkUse::Kept), INFO lists included, in
    // their order.
    std::vector<RiffChunk> kept;
    // The chunks libsndfile need not read (all but ChunkUse::Header), in
    // runs of chunks that follow one another, each shown to libsndfile as
    // one chunk: libsndfile keeps the chunks it skips in a header buffer of
    // bounded size when they are small, and refuses a file with many of
    // them. In ascending order.
    struct HiddenRun
    {
        uint64_t at; // the first chunk's header
        // The run's bytes after that header as libsndfile reads them (see
        // viewOf): from its body to the next chunk.
        uint32_t size;
    };
    std::vector<HiddenRun> hidden;
    // Where what follows the data chunk stops being whole chunks (see
    // ChunkWalker): the end of the file when it is chunks to there.
    uint64_t chunksEnd = 0;

    // The bytes of audio the data chunk holds: as its size says, to the end
    // of the file, or to where the chunks after it begin.
    uint64_t audioBytes() const noexcept
    {
        return dataToEnd ? fileSize - dataAt - 8 : audioBeforeChunks.value_or(dataSize);
    }

    // The bytes at the end of the fmt chunk past those a render writes
    // again: a plain chunk's past its 18th (the extension's size, which is
    // written as 0), an extensible one's past its 40th (libsndfile's whole
    // extension).
    uint64_t formatBytesLeftOut() const noexcept
    {
        const uint32_t written = formatTag == 0xFFFE ? 40 : 18;
        return formatSize > written ? formatSize - written : 0;
    }

    // Where a byte of the file stands in the file as libsndfile reads it,
    // with the pad bytes left out before it (and at it) put back.
    uint64_t viewOf(uint64_t at) const noexcept;
};

// The data chunk's size sox leaves in a WAV file it streams: 0x7FFFF000,
// cut down to whole frames of `blockAlign` bytes (0x7FFFEFFC for 6).
bool isSoxStreamedSize(uint32_t size, uint32_t blockAlign) noexcept;

// Walks a regular file's chunks, each pad byte its writer left out found
// from the whole file (see ChunkWalker::Pads::Decided), and those after the
// audio to the first that is not whole, whatever the bytes of their ids. A
// data chunk's audio is as long as its size says, but for three sizes that
// do not say it. At size 0, what follows is chunks where ChunkWalker::
// restIsChunks says so, else audio to the end of the file. At ffmpeg's size
// "unknown" (0xFFFFFFFF), and at sox's size of a stream (see
// isSoxStreamedSize) where the file holds less than it or audio rather than
// chunks follows it (the audio holds at least that much there), the audio
// ends where whole chunks that reach exactly to the end of the file begin
// (see ChunkWalker::findAudioEnd), else at the end of the file.
WavLayout scanLayout(const RiffBytes& file);

// Reads the chunks the layout keeps into the info, the INFO lists' items
// into its INFO items (an INFO list that is not made of whole items as a
// chunk of its own), with what it says of a plain fmt chunk's size and of a
// PEAK chunk. Throws
// std::runtime_error, naming the file by `path`, when they hold more than a
// WAV file can, or on a read error.
void readKeptChunks(const RiffBytes& file, const WavLayout& layout, const std::string& path, WavInfo& info);

// Refuses, with std::runtime_error naming the file by `path`, a file whose
// chunks leave no one reading of it: two data chunks (programs differ on
// which they read), two fmt chunks, or a chunk before any audio whose body
// runs past the end of the file. The message names the chunk, where it
// stands and what is wrong with it.
void checkChunks(const WavLayout& layout, const std::string& path);

// Why libsndfile could not read a file whose chunks are as found (no fmt
// chunk, one after the data chunk, a sample rate of 0), or nothing when they
// do not say.
std::string unreadableReason(const WavLayout& layout);

// libsndfile reads as much of a cut-short data chunk as there is and says
// nothing; the chunk's declared size is checked against the file here. A
// data chunk whose audio reaches to the end of the file is read to there by
// libsndfile, but no further than a data chunk can hold: a file whose audio
// runs past that is refused rather than cut. Throws std::runtime_error,
// naming the file by `path`, for either.
void checkDataChunk(const WavLayout& layout, const std::string& path);

} // namespace corvale::host
