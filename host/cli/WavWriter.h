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

private:
    std::string mPath;
    int mFd = -1;
    int64_t mStart = 0; // where the file begins in the descriptor's file
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    std::string mTagChunk; // the LIST/INFO chunk written after the audio
    int32_t mShift = 0;
    int64_t mClipped = 0;
    int64_t mWritten = 0;   // frames
    int64_t mMaxFrames = 0; // that the file can hold after its header
};

} // namespace corvale::host
