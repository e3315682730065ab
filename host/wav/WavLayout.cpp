#include "WavLayout.h"

#include "InfoList.h"
#include "FileIo.h"
#include "RiffChunks.h"
#include "ShownPath.h"
#include "WavFormat.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace corvale::host
{

bool isSoxStreamedSize(uint32_t size, uint32_t blockAlign) noexcept
{
    constexpr uint32_t kSoxStreamedSize = 0x7FFFF000;
    return size == kSoxStreamedSize || (blockAlign > 0 && size == kSoxStreamedSize / blockAlign * blockAlign);
}

namespace
{
// libsndfile stops reading a file's chunks at one of this size or more.
constexpr uint64_t kUnknownRunSize = 0xFFFF0000;
} // namespace

WavLayout scanLayout(int fd, uint64_t fileSize)
{
    WavLayout layout;
    layout.fileSize = fileSize;
    layout.chunksEnd = fileSize;
    unsigned char header[12]; // "RIFF" or "RIFX", its size and "WAVE"
    if (readFully(fd, header, sizeof header, 0) != sizeof header || !beginsAsWav(header))
        return layout;
    layout.wav = true;
    layout.bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    ChunkWalker chunks(fd, sizeof header, fileSize, layout.bigEndian);
    bool runOpen = false; // the last hidden run may take the next chunk in
    while (const auto chunk = chunks.next())
    {
        // A data chunk cut short is checked as such (checkDataChunk); what
        // follows the audio is stray bytes from the first chunk that is not
        // whole.
        const bool whole =
            chunk->size <= fileSize - chunk->body() && (!layout.hasData || isChunkId(chunk->id));
        if (!whole && !(chunk->is("data") && !layout.hasData))
        {
            layout.chunksEnd = chunk->at;
            break;
        }
        if (chunk->is("data") && !layout.hasData)
        {
            layout.hasData = true;
            layout.dataAt = chunk->at;
            layout.dataSize = chunk->size;
            layout.dataToEnd =
                chunk->size == kUnknownDataSize ||
                (chunk->size == 0 && !chunksFollow(fd, chunk->body(), fileSize, layout.bigEndian)) ||
                (isSoxStreamedSize(chunk->size, layout.blockAlign) &&
                 (chunk->body() + chunk->size > fileSize ||
                  !chunksFollow(fd, chunk->next, fileSize, layout.bigEndian)));
            if (layout.dataToEnd)
                break;
        }
        else if (chunk->is("fmt ") && !layout.hasFormat)
        {
            layout.hasFormat = true;
            layout.formatAfterData = layout.hasData;
            layout.formatSize = chunk->size;
            // The format tag, channels, rate, bytes a second and bytes of a frame.
            unsigned char fields[14];
            const size_t got =
                readFully(fd, fields, std::min<size_t>(chunk->size, sizeof fields), chunk->body());
            if (chunk->size >= 8 && got >= 8)
            {
                layout.formatTag = static_cast<uint16_t>(layout.bigEndian ? fields[0] << 8 | fields[1]
                                                                          : fields[1] << 8 | fields[0]);
                layout.sampleRate = size32(fields + 4, layout.bigEndian);
            }
            if (chunk->size >= 14 && got == 14)
                layout.blockAlign =
                    layout.bigEndian ? fields[12] << 8 | fields[13] : fields[13] << 8 | fields[12];
        }
        layout.hasPeak = layout.hasPeak || chunk->is("PEAK");
        const ChunkUse use = chunkUse(chunk->id);
        if (use == ChunkUse::Kept)
            layout.kept.push_back(*chunk);
        if (use == ChunkUse::Header)
            runOpen = false;
        else
        {
            // A run stops after a chunk without its pad byte, which
            // libsndfile jumps as if it were there, as it would that chunk
            // alone; and before libsndfile would take its size as unknown.
            auto* const run = runOpen ? &layout.hidden.back() : nullptr;
            if (run != nullptr && chunk->next - run->at - 8 < kUnknownRunSize)
                run->size = static_cast<uint32_t>(chunk->next - run->at - 8);
            else
                layout.hidden.push_back({chunk->at, chunk->size});
            runOpen = !chunk->padMissing;
        }
        if (chunk->padMissing && !layout.hasData && layout.unpaddedId.empty())
        {
            layout.unpaddedId.assign(reinterpret_cast<const char*>(chunk->id), 4);
            layout.unpaddedSize = chunk->size;
        }
    }
    if (!layout.dataToEnd && chunks.position() < layout.chunksEnd)
        layout.chunksEnd = chunks.position();
    return layout;
}

void readKeptChunks(int fd, const WavLayout& layout, const std::string& path, WavInfo& info)
{
    uint64_t total = 0;
    for (const RiffChunk& chunk : layout.kept)
        total += 8 + uint64_t{chunk.size} + (chunk.size & 1);
    if (total > kMaxChunkSize)
        throw std::runtime_error(shownPath(path) +
                                 ": too large for a WAV file: its chunks besides the audio hold " +
                                 std::to_string(total) + " bytes, more than the " +
                                 std::to_string(kMaxChunkSize) + " bytes a WAV file can hold");
    for (const RiffChunk& chunk : layout.kept)
    {
        std::string body(chunk.size, '\0');
        int error = 0;
        if (readFully(fd, body.data(), body.size(), chunk.body(), &error) != body.size())
            throw std::runtime_error(shownPath(path) + ": read error: " +
                                     (error != 0 ? std::strerror(error) : "the file ends early"));
        const bool afterAudio = layout.hasData && chunk.at > layout.dataAt;
        if (chunk.is("LIST") && readInfoItems(body, layout.bigEndian, info.infoItems))
            continue;
        info.chunks.push_back(
            {std::string(reinterpret_cast<const char*>(chunk.id), 4), std::move(body), afterAudio});
    }
    info.formatExtensionSize = layout.formatTag != 0xFFFE && layout.formatSize >= 18;
    info.peakChunk = layout.hasPeak;
}

std::string unreadableReason(const WavLayout& layout)
{
    if (!layout.wav)
        return {};
    if (layout.formatAfterData)
        return "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)";
    if (!layout.unpaddedId.empty())
        return "its " + chunkIdText(layout.unpaddedId) + " chunk of " + std::to_string(layout.unpaddedSize) +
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
    const uint64_t held = layout.fileSize - layout.dataAt - 8;
    if (layout.audioBytes() > held)
        throw std::runtime_error(shownPath(path) + ": truncated WAV file: its data chunk claims " +
                                 std::to_string(layout.dataSize) + " bytes, the file holds " +
                                 std::to_string(held));
    if (layout.audioBytes() > kMaxChunkSize)
        throw std::runtime_error(shownPath(path) + ": too large for a WAV file: its data chunk " +
                                 (layout.dataSize == 0 ? "left at size 0" : "of unknown size") + " runs " +
                                 std::to_string(held) + " bytes to the end of the file, more than the " +
                                 std::to_string(kMaxChunkSize) + " bytes a data chunk can hold");
}

} // namespace corvale::host
