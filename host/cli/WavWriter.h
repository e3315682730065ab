#pragma once
// Writes a WAV file (see WavFile.h) from blocks of planar 32-bit float
// samples.

#include "WavInfo.h"

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace corvale::host
{

class WavWriter
{
public:
    // Writes a WAV file in the info's sample format, header and byte order,
    // with its channel map and its tags (whole, in a LIST/INFO chunk after
    // the audio, the texts of 2046 characters or more last, so that
    // libsndfile, which reads none of those, keeps the others), to an open
    // file descriptor at its position, which the writer closes; `path` names
    // the file in errors. A big-endian file gets a plain header: libsndfile
    // writes no extensible RIFX. Throws std::runtime_error when it cannot,
    // when a tag has no place in a WAV file, or when the info's frames are
    // more than the file can hold.
    WavWriter(int fd, const std::string& path, const WavInfo& info);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` frames from one buffer per channel; throws on failure,
    // and before writing any of them when the file cannot hold them.
    void write(const float* const* channels, int32_t frames);
    // Completes the file, its tags included; throws when it cannot be
    // completed.
    void close();

    // PCM samples that lay outside the format's range and were clipped.
    int64_t clippedSamples() const noexcept { return mClipped; }
    // Samples that were NaN or infinite and were written as 0, in every
    // format (not counted as clipped).
    int64_t nonFiniteSamples() const noexcept { return mNonFinite; }

private:
    std::string mPath;
    int mFd = -1;
    int64_t mStart = 0; // where the file begins in the descriptor's file
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    std::string mTagChunk; // the LIST/INFO chunk written after the audio
    int32_t mShift = 0;
    int64_t mClipped = 0;
    int64_t mNonFinite = 0;
    int64_t mWritten = 0;   // frames
    int64_t mMaxFrames = 0; // that the file can hold after its header
};

// Checks a WAV file that a WavWriter completed, read through `fd` (open for
// reading) from its start: libsndfile answers success when the pad byte
// after audio of an odd length could not be written (as on a full disk or
// past a file-size limit), and then gives the RIFF size of the file as it
// stands. Throws std::runtime_error ("cannot write PATH: ...") unless its
// chunks, each with its pad byte, reach exactly to the file's end, and its
// RIFF size counts the whole file.
void checkWrittenWav(int fd, const std::string& path);

} // namespace corvale::host
