#pragma once
// Reads a WAV file (see WavFile.h) in blocks of planar 32-bit float samples.

#include "WavInfo.h"

#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

namespace corvale::host
{

struct WavSource;

class WavReader
{
public:
    // Throws std::runtime_error with a one-line reason, naming the file, when
    // it is missing, a directory, not a WAV file, cut short, compressed, has
    // other than one or two channels, when its chunks leave no one reading
    // of it (see checkChunks: two data chunks, two fmt chunks, a chunk before
    // the audio that runs past the end), or when libsndfile cannot read it
    // (the reason names a missing fmt chunk, a sample rate of 0 or a format
    // chunk after the audio). A pad byte its writer left out is found from
    // the chunks that follow (see ChunkWalker::Pads::Decided), and libsndfile
    // reads the file with a zero byte in its place. The data chunk's audio
    // is as long as its size says, but for a size of 0, ffmpeg's "unknown"
    // (0xFFFFFFFF) and sox's size of a stream (0x7FFFF000, see
    // isSoxStreamedSize), where it reaches to the end of the file or to the
    // chunks after it (see scanLayout); one that would reach further than a
    // data chunk can hold is refused. The path "-" reads standard input, a
    // file from where it stands (refused where it is open for writing only).
    // A stream (a pipe) is first copied whole into a temporary file (see
    // spooled) and then read as a regular file is. The info holds the file's
    // INFO items and other chunks besides the header and audio, byte for
    // byte, those after the audio whatever the bytes of their ids (see
    // ChunkWalker); it is refused when they hold more than a WAV file can.
    explicit WavReader(const std::string& path);
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    const WavInfo& info() const noexcept { return mInfo; }

    // Reads the next `frames` frames (fewer only at the end) into one buffer
    // per channel; answers the number read. Throws on a read error.
    int32_t read(float* const* channels, int32_t frames);

    // The samples read so far that were NaN or infinite (none in PCM).
    int64_t nonFiniteSamples() const noexcept { return mNonFinite; }
    // The 64-bit float samples read so far that were finite but beyond the
    // 32-bit float range: they round to an infinity of their sign, which is
    // what they are read as.
    int64_t beyondFloatSamples() const noexcept { return mBeyondFloat; }
    // The bytes at the end of the data chunk that make part of a frame,
    // which libsndfile does not read: the audio is the whole frames.
    int64_t partialFrameBytes() const noexcept { return mPartialFrameBytes; }

    // The bytes at the end of the file, after its audio, from the first that
    // are not a whole chunk (see ChunkWalker: a chunk cut short, zero bytes):
    // the info's chunks leave them out.
    uint64_t strayBytes() const noexcept { return mStrayBytes; }

    // The bytes at the end of the fmt chunk, past the format its header
    // gives, that the writer does not write again (see
    // WavLayout::formatBytesLeftOut).
    uint64_t formatBytesLeftOut() const noexcept { return mFormatBytesLeftOut; }

private:
    std::string mPath;                  // as messages show it
    std::unique_ptr<WavSource> mSource; // what libsndfile reads a regular file through
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    int32_t mShift = 0; // bits below a PCM sample in libsndfile's 32-bit integers
    int64_t mNonFinite = 0;
    int64_t mBeyondFloat = 0;
    int64_t mPartialFrameBytes = 0;
    uint64_t mStrayBytes = 0;
    uint64_t mFormatBytesLeftOut = 0;
};

} // namespace corvale::host
