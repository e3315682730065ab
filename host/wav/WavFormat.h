#pragma once
// The sample encodings the WAV reader and writer handle, and the limits of
// a WAV file's 32-bit sizes.

#include "WavInfo.h"

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace corvale::host
{

constexpr int32_t kMaxWavChannels = 2;
// Frames converted at a time between the caller's planar floats and
// libsndfile's interleaved samples.
constexpr int32_t kScratchFrames = 4096;
// A data chunk's size when the writer did not know it.
constexpr uint32_t kUnknownDataSize = 0xFFFFFFFFu;
// The largest size a WAV file's 32-bit size fields hold: that of the data
// chunk, and that of the RIFF chunk (the file after its first 8 bytes).
constexpr uint64_t kMaxChunkSize = 0xFFFFFFFFu;
// The most bytes a WAV file holds: its RIFF size and the 8 bytes before it.
constexpr uint64_t kMaxFileBytes = kMaxChunkSize + 8;

struct Encoding
{
    WavSampleFormat format;
    int subtype;   // libsndfile's
    int32_t bits;  // of a PCM sample; 0 for floats
    int32_t bytes; // of a sample in the file
    const char* text;
};

const Encoding& encodingOf(WavSampleFormat format) noexcept;
// The encoding of libsndfile's subtype (SF_FORMAT_PCM_16, ...), or nullptr
// for one the reader and writer do not handle.
const Encoding* encodingOfSubtype(int subtype) noexcept;

inline bool isFloat(WavSampleFormat format) noexcept
{
    return encodingOf(format).bits == 0;
}

// Bits below a PCM sample in the 32-bit integers libsndfile reads and writes.
inline int32_t shiftOf(WavSampleFormat format) noexcept
{
    return isFloat(format) ? 0 : 32 - encodingOf(format).bits;
}

// libsndfile's name of a format or encoding ("U-Law", "IMA ADPCM").
std::string formatName(int format);

// What a render does with a chunk of a WAV file, by its id (four bytes).
enum class ChunkUse
{
    Header,  // fmt , fact, data: libsndfile reads them, and writes them anew
    Peak,    // PEAK: libsndfile writes it anew (for floats, where the input had one)
    Padding, // JUNK, PAD : left out
    Kept,    // any other: read and written back by the reader and writer, byte for byte
};
ChunkUse chunkUse(const void* id) noexcept;

// Closes a libsndfile handle, if open, and marks it closed.
void closeFile(sf_private_tag*& file) noexcept;

} // namespace corvale::host
