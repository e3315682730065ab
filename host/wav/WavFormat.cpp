/*
 * Maps WavSampleFormat to libsndfile's subtypes, bit depths and byte widths through one table that
 * the enum indexes, whose order is checked when it is built. Around it are libsndfile's name of a
 * format, the most frames a WAV file holds, what is done with a chunk by its id, and the closing
 * of a handle.
 */
#include "WavFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace corvale::host
{

namespace
{
// In the order of WavSampleFormat.
constexpr Encoding kEncodings[] = {
    {WavSampleFormat::Pcm8, SF_FORMAT_PCM_U8, 8, 1, "8-bit PCM"},
    {WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 16, 2, "16-bit PCM"},
    {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 24, 3, "24-bit PCM"},
    {WavSampleFormat::Pcm32, SF_FORMAT_PCM_32, 32, 4, "32-bit PCM"},
    {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0, 4, "32-bit float"},
    {WavSampleFormat::Float64, SF_FORMAT_DOUBLE, 0, 8, "64-bit float"},
};

// encodingOf indexes the table by the enum's value, so an entry out of order would answer another
// format's encoding; this fails the build instead.
static_assert(
    []
    {
        for (size_t i = 0; i < std::size(kEncodings); ++i)
            if (static_cast<size_t>(kEncodings[i].format) != i)
                return false;
        return true;
    }(),
    "kEncodings is in the order of WavSampleFormat");
} // namespace

const Encoding& encodingOf(WavSampleFormat format) noexcept
{
    return kEncodings[static_cast<size_t>(format)];
}

const Encoding* encodingOfSubtype(int subtype) noexcept
{
    const auto* found = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                     [&](const Encoding& each) { return each.subtype == subtype; });
    // A subtype that is not in the table, such as a compressed one, answers nullptr.
    return found == std::end(kEncodings) ? nullptr : found;
}

const char* wavSampleFormatText(WavSampleFormat format) noexcept
{
    return encodingOf(format).text;
}

std::string formatName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    // Where libsndfile cannot name the format, the message reads "this encoding" instead.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "this encoding";
    return info.name;
}

int64_t maxWavFrames(uint64_t otherBytes, uint64_t frameBytes) noexcept
{
    if (otherBytes >= kMaxFileBytes)
        return 0;
    const uint64_t room = kMaxFileBytes - otherBytes;
    uint64_t frames = room / frameBytes;
    // Frames that fill the room exactly with an odd number of bytes leave no room for the pad
    // byte, so one frame fewer fits: with a room of 9 and 3-byte frames, 3 frames take 9 bytes,
    // and 9 plus the pad byte is 10, so the answer is 2.
    if (frames * frameBytes == room && room % 2 == 1)
        --frames;
    return static_cast<int64_t>(frames);
}

ChunkUse chunkUse(const void* id) noexcept
{
    const auto is = [id](const char* id4) { return std::memcmp(id, id4, 4) == 0; };
    // Ids are compared as four exact bytes, so case matters and "fmt " and "PAD " carry their
    // trailing space.
    if (is("fmt ") || is("fact") || is("data"))
        return ChunkUse::Header;
    if (is("PEAK"))
        return ChunkUse::Peak;
    if (is("JUNK") || is("PAD "))
        return ChunkUse::Padding;
    return ChunkUse::Kept;
}

void closeFile(SNDFILE*& file) noexcept
{
    if (file != nullptr)
        sf_close(file);
    // The handle is set to null, so closing it a second time does nothing.
    file = nullptr;
}

} // namespace corvale::host
