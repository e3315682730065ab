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
//
// The text tags of a regular file are read from its LIST/INFO chunks here,
// not by libsndfile, which drops a text of 2046 characters or more and every
// text after it; the writer writes them itself too, in a LIST/INFO chunk
// after the audio, as libsndfile cuts long texts short or drops them.

#include <cstdint>
#include <memory>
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

// A text tag of the file (title, artist, comment, date, ...): `kind` is
// libsndfile's string id (SF_STR_TITLE, ...), and the text is the INFO
// entry's bytes up to its first zero byte, whatever its length.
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
    // The speaker of each channel (libsndfile's SF_CHANNEL_MAP_...), as an
    // extensible header's channel mask gives them; empty when the header is
    // plain or its mask names other than one speaker for each channel.
    std::vector<int32_t> channelMap;
    std::vector<WavTag> tags; // in the order of their kinds
};

// The most frames of `frameBytes` bytes a WAV file holds beside
// `otherBytes` bytes of headers and other chunks: its RIFF size counts all
// but the file's first 8 bytes, and data of an odd length take a pad byte.
int64_t maxWavFrames(uint64_t otherBytes, uint64_t frameBytes) noexcept;

struct WavSource;

class WavReader
{
public:
    // Throws std::runtime_error with a one-line reason, naming the file, when
    // it is missing, a directory, not a WAV file, cut short, compressed, has
    // other than one or two channels, or when libsndfile cannot read it (the
    // reason names a sample rate of 0, a format chunk after the audio, or a
    // chunk of odd size without its pad byte). A data chunk whose size says
    // "unknown" (0xFFFFFFFF, as streaming writers leave it) reaches to the
    // end of the file, and so does one left at size 0 by a recording that
    // stopped early, when what follows it is not a chunk; one that would
    // reach further than a data chunk can hold is refused. A stream (a pipe)
    // is first copied whole into an unnamed temporary file (in $TMPDIR, else
    // /tmp) and then read as a regular file is.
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

private:
    std::string mPath;
    std::unique_ptr<WavSource> mSource; // what libsndfile reads a regular file through
    sf_private_tag* mFile = nullptr;
    WavInfo mInfo;
    int32_t mShift = 0; // bits below a PCM sample in libsndfile's 32-bit integers
    int64_t mNonFinite = 0;
};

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
