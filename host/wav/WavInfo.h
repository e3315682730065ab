#pragma once
// What a WAV file holds besides its audio, as the reader finds it and the
// writer writes it: its sample format, header kind, byte order, channels,
// rate, speakers, its INFO list and its other chunks.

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

// An item of the file's INFO list (INAM for the title, IART, ICMT, IKEY,
// ...): its id of four bytes and its bytes as the file holds them, the zero
// byte that ends a text and any other included.
struct InfoItem
{
    std::string id;
    std::string bytes;
};

// A chunk that does not describe the audio (bext, iXML, cue , LIST/adtl,
// smpl, id3 , ...): its id of four bytes and its body as the file holds it,
// without the pad byte that follows a body of odd size.
struct WavChunk
{
    std::string id;
    std::string body;
    bool afterAudio = false; // it stands after the data chunk
};

// What the header says of the audio.
struct WavAudioInfo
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
    // A plain header's fmt chunk ends in the size of its extension (0), as
    // some writers give it to float formats: 18 bytes rather than 16.
    bool formatExtensionSize = false;
    // Peak amplitudes in a PEAK chunk, which libsndfile writes anew for
    // floats.
    bool peakChunk = false;
};

struct WavInfo : WavAudioInfo
{
    // The items of the file's INFO lists, in their order.
    std::vector<InfoItem> infoItems;
    // Its chunks other than the header and audio (fmt , fact, data, PEAK),
    // padding (JUNK, PAD ) and INFO lists, in their order.
    std::vector<WavChunk> chunks;
};

// The most frames of `frameBytes` bytes a WAV file holds beside
// `otherBytes` bytes of headers and other chunks: its RIFF size counts all
// but the file's first 8 bytes, and data of an odd length take a pad byte.
int64_t maxWavFrames(uint64_t otherBytes, uint64_t frameBytes) noexcept;

} // namespace corvale::host
