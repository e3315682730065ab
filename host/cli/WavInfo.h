#pragma once
// What a WAV file holds besides its audio, as the reader finds it and the
// writer writes it: its sample format, header kind, byte order, channels,
// rate, speakers and text tags.

#include <cstdint>
#include <string>
#include <vector>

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

} // namespace corvale::host
