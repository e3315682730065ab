#pragma once
// WAV files as the command-line host reads and writes them, through
// libsndfile: mono or stereo, 16- or 24-bit PCM or 32-bit float, streamed
// in blocks of planar float samples.
//
// PCM samples become floats as sample / 2^(bits-1), exactly, and floats
// become PCM by rounding to the nearest step and clipping to the format's
// range, so a file read and written unchanged keeps its samples.

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace corvale::host
{

enum class WavSampleFormat
{
    Pcm16,
    Pcm24,
    Float32
};

// "16-bit PCM", "24-bit PCM", "32-bit float".
const char* wavSampleFormatText(WavSampleFormat format) noexcept;

struct WavInfo
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int64_t frames = 0;
    WavSampleFormat format = WavSampleFormat::Float32;
};

class WavReader
{
public:
    // Throws std::runtime_error with a one-line reason, naming the file, when
    // it is missing, not a WAV file, cut short, in another sample format, or
    // has other than one or two channels.
    explicit WavReader(const std::string& path);
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    const WavInfo& info() const noexcept { return mInfo; }

    // Reads the next `frames` frames (fewer only at the end) into one buffer
    // per channel; answers the number read. Throws on a read error.
    int32_t read(float* const* channels, int32_t frames);

private:
    std::string mPath;
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    int32_t mShift = 0; // bits below a PCM sample in libsndfile's 32-bit integers
};

class WavWriter
{
public:
    // Creates (or replaces) the file; throws std::runtime_error when it cannot.
    WavWriter(const std::string& path, const WavInfo& info);
    // Writes to an open file descriptor, which the writer closes; `path`
    // names the file in errors.
    WavWriter(int fd, const std::string& path, const WavInfo& info);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` frames from one buffer per channel; throws on failure.
    void write(const float* const* channels, int32_t frames);
    // Completes the file; throws when it cannot be completed.
    void close();

    // PCM samples that lay outside the format's range and were clipped.
    int64_t clippedSamples() const noexcept { return mClipped; }

private:
    void open(int fd);

    std::string mPath;
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    int32_t mShift = 0;
    int64_t mClipped = 0;
};

} // namespace corvale::host
