/*
 * Walks a WAV file's chunks once to note where its first data chunk lies, its rate and frame size,
 * its INFO tags and the first chunk missing a pad byte. unreadableReason and checkDataChunk then
 * judge only the WavLayout that scanLayout returns: the first names a flaw the file cannot be read
 * with, and the second throws when the data chunk claims more bytes than the file has or runs to
 * the end beyond what a chunk can hold.
 */
#include "WavLayout.h"

#include "InfoList.h"
#include "RiffChunks.h"
#include "WavFormat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvale::host
{

// True for the size 0x7FFFF000 itself or, when the frame size is known, that size rounded down to
// whole frames: with a blockAlign of 6 it is 2147479548. A blockAlign of 0 (no fmt chunk seen yet)
// matches only the exact value.
bool isSoxStreamedSize(uint32_t size, uint32_t blockAlign) noexcept
{
    constexpr uint32_t kSoxStreamedSize = 0x7FFFF000;
    return size == kSoxStreamedSize || (blockAlign > 0 && size == kSoxStreamedSize / blockAlign * blockAlign);
}

WavLayout scanLayout(int fd, uint64_t fileSize)
{
    WavLayout layout;
    layout.fileSize = fileSize;
    unsigned char header[12]; // "RIFF" or "RIFX", its size and "WAVE"
    // A file too short for this header, or not marked WAVE, returns before the layout is marked as
    // a WAV file.
    if (readFully(fd, header, sizeof header, 0) != sizeof header || std::memcmp(header + 8, "WAVE", 4) != 0)
        return layout;
    layout.bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    layout.wav = layout.bigEndian || std::memcmp(header, "RIFF", 4) == 0;
    if (!layout.wav)
        return layout;
    ChunkWalker chunks(fd, sizeof header, fileSize, layout.bigEndian);
    while (const auto chunk = chunks.next())
    {
        if (chunk->is("data") && !layout.hasData)
        {
            layout.hasData = true;
            layout.dataAt = chunk->at;
            layout.dataSize = chunk->size;
            // The data runs to the end of the file when its size reads as unknown, when it is 0
            // with no chunk after it, or when isSoxStreamedSize matches it and it either overruns
            // the file or has no chunk after it; blockAlign only counts here if fmt came first.
            layout.dataToEnd =
                chunk->size == kUnknownDataSize ||
                (chunk->size == 0 && !chunksFollow(fd, chunk->body(), fileSize, layout.bigEndian)) ||
                (isSoxStreamedSize(chunk->size, layout.blockAlign) &&
                 (chunk->body() + chunk->size > fileSize ||
                  !chunksFollow(fd, chunk->next, fileSize, layout.bigEndian)));
            // What follows data that runs to the end is audio, not chunks, so the walk stops here.
            if (layout.dataToEnd)
                break;
        }
        else if (chunk->is("fmt ") && !layout.hasFormat)
        {
            layout.hasFormat = true;
            layout.formatAfterData = layout.hasData;
            // The rate, the bytes a second and the bytes of a frame.
            unsigned char fields[10];
            // Reading from 4 bytes in skips the format tag and the channel count; a chunk under 14
            // bytes gives only the rate.
            const size_t got = readFully(fd, fields, chunk->size >= 14 ? 10 : 4, chunk->body() + 4);
            if (chunk->size >= 8 && got >= 4)
                layout.sampleRate = size32(fields, layout.bigEndian);
            if (chunk->size >= 14 && got == 10)
                layout.blockAlign =
                    layout.bigEndian ? fields[8] << 8 | fields[9] : fields[9] << 8 | fields[8];
        }
        else if (chunk->is("LIST"))
            readInfoTags(fd, chunk->body(), std::min<uint64_t>(chunk->body() + chunk->size, fileSize),
                         layout.bigEndian, layout.tags);
        // Only the first unpadded chunk before the audio is kept, as that is the one that puts the
        // chunks after it out of place.
        if (chunk->padMissing && !layout.hasData && layout.unpaddedId.empty())
        {
            layout.unpaddedId.assign(reinterpret_cast<const char*>(chunk->id), 4);
            layout.unpaddedSize = chunk->size;
        }
    }
    return layout;
}

std::string unreadableReason(const WavLayout& layout)
{
    if (!layout.wav)
        return {};
    if (layout.formatAfterData)
        return "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)";
    if (!layout.unpaddedId.empty())
        return "its '" + layout.unpaddedId + "' chunk of " + std::to_string(layout.unpaddedSize) +
               " bytes has no pad byte after it (a chunk of odd size is followed by one), so the chunks "
               "after it are out of place";
    if (layout.hasFormat && layout.sampleRate == 0u)
        return "its fmt chunk gives a sample rate of 0 Hz";
    return {};
}

void checkDataChunk(const WavLayout& layout, const std::string& path)
{
    if (!layout.hasData)
        return;
    // The bytes after the data chunk's 8-byte header, since dataAt marks where the chunk itself
    // starts.
    const uint64_t held = layout.fileSize - layout.dataAt - 8;
    if (!layout.dataToEnd && layout.dataSize > held)
        throw std::runtime_error(path + ": truncated WAV file: its data chunk claims " +
                                 std::to_string(layout.dataSize) + " bytes, the file holds " +
                                 std::to_string(held));
    if (layout.dataToEnd && held > kMaxChunkSize)
        throw std::runtime_error(path + ": too large for a WAV file: its data chunk " +
                                 (layout.dataSize == 0 ? "left at size 0" : "of unknown size") + " runs " +
                                 std::to_string(held) + " bytes to the end of the file, more than the " +
                                 std::to_string(kMaxChunkSize) + " bytes a data chunk can hold");
}

} // namespace corvale::host
