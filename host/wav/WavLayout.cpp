#include "WavLayout.h"

#include "InfoList.h"
#include "RiffChunks.h"
#include "ShownPath.h"
#include "WavFormat.h"

#include <algorithm>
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

uint64_t WavLayout::viewOf(uint64_t at) const noexcept
{
    return at + static_cast<uint64_t>(std::upper_bound(padsLeftOut.begin(), padsLeftOut.end(), at) -
                                      padsLeftOut.begin());
}

namespace
{
// Where the audio of the data chunk just walked ends, and where a pad byte
// after it was left out. Its size says, but for 0 with audio rather than
// chunks after it, and for a placeholder (sox's, ffmpeg's) that runs past
// the end of the file or is followed by audio rather than chunks: there, the
// audio ends where whole chunks to the end of the file begin, else at the
// end of the file. Answers whether chunks follow it, from where the walk
// goes on.
bool settleAudioEnd(ChunkWalker& chunks, const RiffChunk& data, WavLayout& layout)
{
    const uint64_t bodyEnd = data.body() + data.size;
    const bool sox = isSoxStreamedSize(data.size, layout.blockAlign);
    const bool asItSays =
        (data.size != 0 && data.size != kUnknownDataSize && !sox) ||
        ((data.size == 0 || (sox && bodyEnd <= layout.fileSize)) && chunks.restIsChunks(data.next));
    if (asItSays)
    {
        if (data.padMissing && data.next < layout.fileSize)
            layout.padsLeftOut.push_back(data.next);
        return true;
    }
    // sox's size holds at least as much audio as it says where the file
    // holds that.
    const std::optional<ChunkWalker::AudioEnd> found =
        data.size == 0 ? std::nullopt
                       : chunks.findAudioEnd(data.body(), sox && bodyEnd <= layout.fileSize ? data.size : 0,
                                             kMaxChunkSize, layout.blockAlign);
    if (!found)
    {
        layout.dataToEnd = true;
        return false;
    }
    layout.audioBeforeChunks = static_cast<uint32_t>(found->audioBytes);
    if (found->chunksAt == data.body() + found->audioBytes && found->audioBytes % 2 == 1)
        layout.padsLeftOut.push_back(found->chunksAt);
    chunks.moveTo(found->chunksAt);
    return true;
}
} // namespace

WavLayout scanLayout(const RiffBytes& file)
{
    WavLayout layout;
    const uint64_t fileSize = file.size();
    layout.fileSize = fileSize;
    layout.chunksEnd = fileSize;
    unsigned char header[12]; // "RIFF" or "RIFX", its size and "WAVE"
    if (file.read(header, sizeof header, 0) != sizeof header || !beginsAsWav(header))
        return layout;
    layout.wav = true;
    layout.bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    ChunkWalker chunks(file, sizeof header, layout.bigEndian);
    bool runOpen = false; // the last hidden run may take the next chunk in
    while (const auto chunk = chunks.next())
    {
        if (chunk->is("data") && layout.hasData && !layout.secondData)
            layout.secondData = chunk;
        if (chunk->is("fmt ") && layout.hasFormat && !layout.secondFormat)
            layout.secondFormat = chunk;
        // A data chunk cut short is checked as such (checkDataChunk); what
        // follows the audio is stray bytes from the first chunk that is not
        // whole (see ChunkWalker), whatever the bytes of its id.
        const bool whole = layout.hasData ? chunks.wholeChunkAt(chunk->at)
                                          : chunk->size <= fileSize - chunk->body() || chunk->is("data");
        if (!whole)
        {
            layout.chunksEnd = chunk->at;
            if (!layout.hasData)
                layout.pastTheEnd = chunk;
            break;
        }
        const bool data = chunk->is("data") && !layout.hasData;
        if (chunk->padMissing && chunk->next < fileSize && !data)
            layout.padsLeftOut.push_back(chunk->next);
        if (data)
        {
            layout.hasData = true;
            layout.dataAt = chunk->at;
            layout.dataSize = chunk->size;
            if (!settleAudioEnd(chunks, *chunk, layout))
                break;
        }
        else if (chunk->is("fmt ") && !layout.hasFormat)
        {
            layout.hasFormat = true;
            layout.formatAt = chunk->at;
            layout.formatAfterData = layout.hasData;
            layout.formatSize = chunk->size;
            // The format tag, channels, rate, bytes a second and bytes of a frame.
            unsigned char fields[14];
            const size_t got = file.read(fields, std::min<size_t>(chunk->size, sizeof fields), chunk->body());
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
        // Eight zero bytes before the audio are left out as padding is.
        const ChunkUse use = chunk->isSilence() ? ChunkUse::Padding : chunkUse(chunk->id);
        if (use == ChunkUse::Kept)
            layout.kept.push_back(*chunk);
        if (use == ChunkUse::Header)
            runOpen = false;
        else
        {
            // A run stops before libsndfile would take its size as unknown.
            // Its size counts the pad bytes put back within it.
            auto* const run = runOpen ? &layout.hidden.back() : nullptr;
            const uint64_t size =
                run != nullptr ? layout.viewOf(chunk->next) - layout.viewOf(run->at) - 8 : 0;
            if (run != nullptr && size < kUnknownRunSize)
                run->size = static_cast<uint32_t>(size);
            else
                layout.hidden.push_back({chunk->at, chunk->size});
            runOpen = true;
        }
    }
    if (!layout.dataToEnd && chunks.position() < layout.chunksEnd)
        layout.chunksEnd = chunks.position();
    return layout;
}

void readKeptChunks(const RiffBytes& file, const WavLayout& layout, const std::string& path, WavInfo& info)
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
        if (file.read(body.data(), body.size(), chunk.body(), &error) != body.size())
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
    if (!layout.hasFormat)
        return "no 'fmt ' chunk: a WAV file gives its format in one before its audio";
    if (layout.formatAfterData)
        return "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)";
    if (layout.hasFormat && layout.sampleRate == 0u)
        return "its fmt chunk gives a sample rate of 0 Hz";
    return {};
}

void checkChunks(const WavLayout& layout, const std::string& path)
{
    const auto idOf = [](const RiffChunk& chunk)
    { return chunkIdText(std::string(reinterpret_cast<const char*>(chunk.id), 4)); };
    if (layout.secondData)
        throw std::runtime_error(
            shownPath(path) + ": two 'data' chunks, at byte " + std::to_string(layout.dataAt) +
            " and at byte " + std::to_string(layout.secondData->at) +
            ": a WAV file holds its audio in one, and programs differ on which they read");
    if (layout.secondFormat)
        throw std::runtime_error(shownPath(path) + ": two 'fmt ' chunks, at byte " +
                                 std::to_string(layout.formatAt) + " and at byte " +
                                 std::to_string(layout.secondFormat->at) +
                                 ": a WAV file gives its format in one");
    if (layout.pastTheEnd)
        throw std::runtime_error(shownPath(path) + ": its " + idOf(*layout.pastTheEnd) + " chunk at byte " +
                                 std::to_string(layout.pastTheEnd->at) + " claims " +
                                 std::to_string(layout.pastTheEnd->size) + " bytes, the file holds " +
                                 std::to_string(layout.fileSize - layout.pastTheEnd->body()) +
                                 ": it runs past the end of the file before any audio");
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
