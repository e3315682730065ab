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
    bool hasFormat = false;
    bool formatAfterData = false;
    uint32_t formatSize = 0;
    uint16_t formatTag = 0;             // as the fmt chunk says (0xFFFE: extensible)
    std::optional<uint32_t> sampleRate; // as the fmt chunk says
    uint32_t blockAlign = 0;            // the bytes of a frame, as the fmt chunk says
    bool hasPeak = false;
    std::string unpaddedId; // of the first chunk before the data without its pad byte
    uint32_t unpaddedSize = 0;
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
        uint64_t at;   // the first chunk's header
        uint32_t size; // the run's bytes after that header: from its body to the next chunk
    };
    std::vector<HiddenRun> hidden;
    // Where what follows the data chunk stops being whole chunks, each with
    // an id of printable characters and its body within the file: the end of
    // the file when it is chunks to there.
    uint64_t chunksEnd = 0;

    // The bytes of audio the data chunk holds: as its size says, or, when
    // the audio reaches to the end of the file, to there.
    uint64_t audioBytes() const noexcept { return dataToEnd ? fileSize - dataAt - 8 : uint64_t{dataSize}; }
};

// The data chunk's size sox leaves in a WAV file it streams: 0x7FFFF000,
// cut down to whole frames of `blockAlign` bytes (0x7FFFEFFC for 6).
bool isSoxStreamedSize(uint32_t size, uint32_t blockAlign) noexcept;

// Walks a regular file's chunks. A data chunk's size that says "unknown"
// (0xFFFFFFFF), or 0 when audio rather than chunks follows it, makes its
// audio reach to the end of the file; so does sox's size of a stream (see
// isSoxStreamedSize) when the file holds less than it or audio rather than
// chunks follows it.
WavLayout scanLayout(int fd, uint64_t fileSize);

// Reads the chunks the layout keeps into the info, the INFO lists' items
// into its INFO items (an INFO list that is not made of whole items as a
// chunk of its own), with what it says of a plain fmt chunk's size and of a
// PEAK chunk. Throws
// std::runtime_error, naming the file by `path`, when they hold more than a
// WAV file can, or on a read error.
void readKeptChunks(int fd, const WavLayout& layout, const std::string& path, WavInfo& info);

// Why libsndfile could not read a file whose chunks are as found, or
// nothing when they do not say.
std::string unreadableReason(const WavLayout& layout);

// libsndfile reads as much of a cut-short data chunk as there is and says
// nothing; the chunk's declared size is checked against the file here. A
// data chunk whose audio reaches to the end of the file is read to there by
// libsndfile, but no further than a data chunk can hold: a file whose audio
// runs past that is refused rather than cut. Throws std::runtime_error,
// naming the file by `path`, for either.
void checkDataChunk(const WavLayout& layout, const std::string& path);

} // namespace corvale::host
