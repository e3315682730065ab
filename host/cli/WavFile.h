#pragma once
// WAV files as the command-line host reads and writes them, through
// libsndfile: mono or stereo, uncompressed (8-, 16-, 24- or 32-bit PCM or
// 32- or 64-bit float) in a plain or an extensible (WAVE_FORMAT_EXTENSIBLE)
// header, little-endian (RIFF) or big-endian (RIFX), streamed in blocks of
// planar 32-bit float samples. A WAV file's sizes are 32-bit: its data and
// the whole file after the first 8 bytes hold at most 0xFFFFFFFF bytes.
//
// PCM samples become floats as sample / 2^(bits-1) and floats become PCM by
// rounding to the nearest step and clipping to the format's range. Up to 24
// bits and for 32-bit float this is exact, so a file read and written
// unchanged keeps its samples; 32-bit PCM and 64-bit float samples are
// rounded to the nearest 32-bit float on the way in.

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace corvale::host
{

enum class WavSampleFormat
{
    Pcm8,
    Pcm16,
    Pcm24,
    Pcm32,
    Float32,
    Float64
};

// "8-bit PCM", "16-bit PCM", ..., "32-bit float", "64-bit float".
const char* wavSampleFormatText(WavSampleFormat format) noexcept;

// A text tag of the file (title, artist, comment, date, ...), as libsndfile
// reads and writes them: `kind` is libsndfile's string id (SF_STR_TITLE, ...).
struct WavTag
{
    int32_t kind = 0;
    std::string text;
};

struct WavInfo
{
    int32_t channels = 0;
    int32_t sampleRate = 0;
    // The file's frames; for a writer, the frames to come (0 when not known).
    int64_t frames = 0;
    WavSampleFormat format = WavSampleFormat::Float32;
    bool extensible = false; // a WAVE_FORMAT_EXTENSIBLE header
    bool bigEndian = false;  // RIFX: sizes and samples big-endian
    std::vector<WavTag> tags;
};

class WavReader
{
public:
    // Throws std::runtime_error with a one-line reason, naming the file, when
    // it is missing, not a WAV file, cut short, compressed, or has other than
    // one or two channels. A data chunk whose size says "unknown"
    // (0xFFFFFFFF, as streaming writers leave it) reaches to the end of the
    // file; one that would reach further than a data chunk can hold is
    // refused.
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
    // Writes a WAV file in the info's sample format, header and byte order,
    // with its tags, to an open file descriptor, which the writer closes;
    // `path` names the file in errors. A big-endian file gets a plain header:
    // libsndfile writes no extensible RIFX. Throws std::runtime_error when it
    // cannot, or when the info's frames are more than the file can hold.
    WavWriter(int fd, const std::string& path, const WavInfo& info);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Writes `frames` frames from one buffer per channel; throws on failure,
    // and before writing any of them when the file cannot hold them.
    void write(const float* const* channels, int32_t frames);
    // Completes the file; throws when it cannot be completed.
    void close();

    // PCM samples that lay outside the format's range and were clipped.
    int64_t clippedSamples() const noexcept { return mClipped; }

private:
    std::string mPath;
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    int32_t mShift = 0;
    int64_t mClipped = 0;
    int64_t mWritten = 0;   // frames
    int64_t mMaxFrames = 0; // that the file can hold after its header
};

} // namespace corvale::host
