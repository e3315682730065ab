#pragma once
// Writes a WAV file (see WavFile.h) from blocks of planar 32-bit float
// samples.

#include "WavInfo.h"

#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

namespace corvale::host
{

struct WavSink;

class WavWriter
{
public:
    // Writes a WAV file in the info's sample format, header and byte order,
    // with its channel map, to an open file descriptor at its position,
    // which the writer closes; `path` names the file in errors. A big-endian
    // file gets a plain header: libsndfile writes no extensible RIFX.
    // libsndfile writes the header (fmt , fact, and PEAK for floats only
    // when the info says the input had one; a plain fmt chunk gets the size
    // of its extension, 18 bytes, when the info says so) and the audio; the
    // writer writes the info's chunks itself, byte for byte (libsndfile's
    // sf_set_chunk rounds their sizes up to a multiple of 4), those that
    // stood before the audio between the header and the data chunk, and
    // after the audio its INFO items in one LIST/INFO chunk (those of more
    // than 2046 bytes last, so that libsndfile, which reads none after one,
    // keeps the others), then the chunks that stood after it. Throws
    // std::runtime_error when it cannot, when a chunk or INFO item has no
    // place in a WAV file, or when the chunks or the info's frames are more
    // than the file can hold.
    WavWriter(int fd, const std::string& path, const WavInfo& info);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` frames from one buffer per channel; throws on failure,
    // and before writing any of them when the file cannot hold them.
    void write(const float* const* channels, int32_t frames);
    // Completes the file, its chunks included; throws when it cannot be
    // completed.
    void close();

    // PCM samples that lay outside the format's range and were clipped.
    int64_t clippedSamples() const noexcept { return mClipped; }
    // Samples that were NaN or infinite and were written as 0, in every
    // format (not counted as clipped).
    int64_t nonFiniteSamples() const noexcept { return mNonFinite; }

private:
    // The header as the file holds it, to the data chunk's size: libsndfile's
    // without its padding, with the extension's size in a plain fmt chunk
    // when the info says so, and the chunks before the audio; `audioAt` is
    // where libsndfile's audio begins. Throws when it has no data chunk.
    std::string header(uint64_t& audioAt) const;
    // The header with the RIFF size of a file of `fileBytes` bytes.
    std::string withRiffSize(std::string header, uint64_t fileBytes) const;
    // Writes at `at` in the file; throws on failure.
    void writeAt(const std::string& bytes, uint64_t at);

    std::string mPath; // as messages show it
    int mFd = -1;
    std::unique_ptr<WavSink> mSink;
    sf_private_tag* mFile = nullptr;
    WavAudioInfo mInfo;  // the chunks and INFO items are held as bytes
    std::string mBefore; // the chunks between the header and the data chunk
    std::string mAfter;  // the chunks after the audio
    int32_t mShift = 0;
    int64_t mClipped = 0;
    int64_t mNonFinite = 0;
    int64_t mWritten = 0;   // frames
    int64_t mMaxFrames = 0; // that the file can hold after its header
};

// Checks a WAV file that a WavWriter completed, read through `fd` (open for
// reading) from its start, before it is moved into place: a write reported
// as done that left the file short (as libsndfile's sf_close answers
// success when the pad byte after audio of an odd length could not be
// written) is caught here rather than in the next program to read it. Throws std::runtime_error ("cannot
// write PATH: ...") unless its chunks, each with its pad byte, reach exactly to the file's end, and its RIFF
// size counts the whole file.
void checkWrittenWav(int fd, const std::string& path);

} // namespace corvale::host
