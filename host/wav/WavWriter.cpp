/*
 * Builds a WAV file from libsndfile's encoding plus chunks the writer places itself. The
 * constructor opens libsndfile on a WavSink and lets it write its header into the sink's memory.
 * It then rebuilds that header with the caller's chunks ahead of the data chunk and has the sink
 * move libsndfile's audio by the size difference. write turns planar floats into interleaved
 * blocks for sf_writef_*, and close lets libsndfile finish before appending the pad byte and
 * trailing chunks and rewriting the header with final sizes. checkWrittenWav rereads a finished
 * file and checks its chunks and RIFF size against its length.
 */
#include "WavWriter.h"

#include "InfoList.h"
#include "FileIo.h"
#include "RiffChunks.h"
#include "ShownPath.h"
#include "WavFormat.h"
#include "WavSink.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
// `shown` is the file's path as messages show it.
std::runtime_error tooLargeError(const std::string& shown, int64_t frames, int64_t maxFrames)
{
    return std::runtime_error("cannot write " + shown + ": " + std::to_string(frames) +
                              " frames would take it past the 4 GiB a WAV file can hold (" +
                              std::to_string(maxFrames) + " frames fit)");
}

// The chunks, as the file holds them, that stood on one side of the audio.
// Throws for one the writer cannot write: its id not four bytes, one it
// writes itself, or one larger than a chunk holds, naming the file as
// `shown`.
std::string chunksOf(const WavInfo& info, bool afterAudio, const std::string& shown)
{
    std::string bytes;
    for (const WavChunk& chunk : info.chunks)
    {
        // Called once per side, so each chunk lands in mBefore or mAfter by its afterAudio flag
        // and keeps its order among that side's chunks.
        if (chunk.afterAudio != afterAudio)
            continue;
        if (chunk.id.size() != 4)
            throw std::runtime_error("cannot write " + shown + ": its chunk id \"" + chunk.id +
                                     "\" is not four bytes");
        if (const ChunkUse use = chunkUse(chunk.id.data()); use == ChunkUse::Header || use == ChunkUse::Peak)
            throw std::runtime_error("cannot write " + shown + ": it is given a '" + chunk.id +
                                     "' chunk, which the writer writes itself");
        if (chunk.body.size() > kMaxChunkSize)
            throw std::runtime_error("cannot write " + shown + ": its " + chunkIdText(chunk.id) +
                                     " chunk of " + std::to_string(chunk.body.size()) +
                                     " bytes is more than the " + std::to_string(kMaxChunkSize) +
                                     " bytes a WAV chunk can hold");
        appendChunk(bytes, chunk.id, chunk.body, info.bigEndian);
    }
    return bytes;
}

// "its 'iXML' chunk of 70000 bytes": the largest of the chunks, the INFO
// list among them, for a message.
std::string largestChunkText(const WavInfo& info, uint64_t infoListBytes)
{
    // The INFO list's size already includes its 8-byte chunk header, so bodies are compared with 8
    // added and 8 is taken off for the text: a 70000-byte iXML body counts as 70008 and shows as
    // 70000.
    std::string id = "LIST";
    uint64_t largest = infoListBytes;
    for (const WavChunk& chunk : info.chunks)
        if (chunk.body.size() + 8 > largest)
        {
            id = chunk.id;
            largest = chunk.body.size() + 8;
        }
    return "its " + chunkIdText(id) + " chunk of " + std::to_string(largest - 8) + " bytes";
}
} // namespace

WavWriter::WavWriter(int fd, const std::string& path, const WavInfo& info)
    : mPath(shownPath(path)), mFd(fd), mInfo(info), mShift(shiftOf(info.format))
{
    // The destructor does not run when a constructor throws, so this handler closes the libsndfile
    // handle and the descriptor itself before rethrowing.
    try
    {
        // The file begins at the descriptor's position.
        const int64_t fileStart = lseek(fd, 0, SEEK_CUR);
        // lseek fails on a pipe or socket, and the writer must go back to offset 0 to write the
        // header, so such a descriptor is refused.
        if (fileStart < 0)
            throw std::runtime_error("cannot write " + mPath + ": it is not a file that can be positioned");
        mBefore = chunksOf(info, false, mPath);
        const std::string infoList = infoChunk(info.infoItems, info.bigEndian, path);
        // The INFO list comes first among the chunks after the audio, ahead of those that stood
        // there.
        mAfter = infoList + chunksOf(info, true, mPath);
        // Worked out now for the message thrown further on when the non-audio bytes are too many.
        const std::string largest = largestChunkText(info, infoList.size());
        // The sink's audioAt is still INT64_MAX, so everything libsndfile writes while opening
        // lands in its header string, not on the descriptor.
        mSink = std::make_unique<WavSink>(fd, fileStart);
        SF_INFO sfInfo{};
        sfInfo.channels = mInfo.channels;
        sfInfo.samplerate = mInfo.sampleRate;
        const bool extensible = mInfo.extensible && !mInfo.bigEndian;
        sfInfo.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | encodingOf(mInfo.format).subtype |
                        (mInfo.bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_FILE);
        mFile = sf_open_virtual(&mSink->io, SFM_WRITE, &sfInfo, mSink->user());
        if (mFile == nullptr)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(nullptr));
        // Set before any audio, so that libsndfile writes the header's
        // channel mask from it.
        if (extensible && !mInfo.channelMap.empty())
        {
            // sf_command takes the map as an int array with its size in bytes, so the channel map
            // is copied into ints.
            std::vector<int> map(mInfo.channelMap.begin(), mInfo.channelMap.end());
            if (map.size() != static_cast<size_t>(mInfo.channels) ||
                sf_command(mFile, SFC_SET_CHANNEL_MAP_INFO, map.data(),
                           static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
                throw std::runtime_error("cannot write " + mPath + ": its channel map has no channel mask");
        }
        // libsndfile adds a PEAK chunk to float files by default; this turns it off when the input
        // had none.
        if (!mInfo.peakChunk)
            sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        // The header as it will stay tells where libsndfile's audio begins;
        // the file's own header puts it further on, or less far.
        sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        uint64_t audioAt = 0;
        const std::string start = header(audioAt);
        // shift is how far the rebuilt header moves libsndfile's audio. With its data body at 44
        // and 100 bytes of given chunks added, the rebuilt header is 144 bytes and shift is 100.
        // Dropping libsndfile's padding can make shift negative.
        mSink->placeAudio(static_cast<int64_t>(audioAt),
                          static_cast<int64_t>(start.size()) - static_cast<int64_t>(audioAt));
        const uint64_t headerBytes = start.size();
        const uint64_t otherBytes = headerBytes + mAfter.size();
        if (otherBytes > kMaxFileBytes)
            throw std::runtime_error("cannot write " + mPath +
                                     ": its chunks besides the audio, the largest " + largest +
                                     ", take it past the 4 GiB a WAV file can hold");
        const Encoding& encoding = encodingOf(mInfo.format);
        // The per-frame byte count is the sample size times the channels, so 3-byte samples in
        // stereo take 6 bytes a frame.
        mMaxFrames = maxWavFrames(otherBytes, static_cast<uint64_t>(encoding.bytes) *
                                                  static_cast<uint64_t>(mInfo.channels));
        // The declared frame count is checked here so an oversized file fails before any audio
        // goes out; write() checks again against the frames actually written.
        if (mInfo.frames > mMaxFrames)
            throw tooLargeError(mPath, mInfo.frames, mMaxFrames);
        // The header goes down now with a RIFF size covering only itself; close() writes it again
        // once the audio and trailing chunks are in place.
        writeAt(withRiffSize(start, headerBytes), 0);
    }
    catch (...)
    {
        closeFile(mFile);
        closeDescriptor(mFd);
        throw;
    }
}

std::string WavWriter::header(uint64_t& audioAt) const
{
    const std::string& own = mSink->header;
    // The RIFF id, size and WAVE are kept as libsndfile wrote them; withRiffSize replaces the size
    // later.
    std::string bytes = own.substr(0, 12);
    const RiffBytes ownBytes(own);
    // The walk starts after those 12 bytes and counts pad bytes as present, as libsndfile's header
    // holds them.
    ChunkWalker walker(ownBytes, 12, mInfo.bigEndian, ChunkWalker::Pads::Present);
    while (const auto chunk = walker.next())
    {
        if (chunk->is("data"))
        {
            // body() is the data body's offset in libsndfile's own layout, which is where the sink
            // starts sending bytes to the descriptor.
            audioAt = chunk->body();
            // Only the data chunk's 8-byte id and size are taken, with the given before-audio
            // chunks just ahead of them, between libsndfile's header chunks and the data chunk.
            return bytes + mBefore + own.substr(static_cast<size_t>(chunk->at), 8);
        }
        // libsndfile pads its header when the PEAK chunk is left out.
        if (chunkUse(chunk->id) == ChunkUse::Padding)
            continue;
        std::string each =
            own.substr(static_cast<size_t>(chunk->at), static_cast<size_t>(chunk->next - chunk->at));
        // Example: a 24-byte fmt chunk of size 16 becomes 26 bytes of size 18, its last two bytes
        // the zero extension size.
        if (chunk->is("fmt ") && chunk->size == 16 && mInfo.formatExtensionSize)
        {
            std::string size;
            appendSize32(size, 18, mInfo.bigEndian);
            each.replace(4, 4, size);
            each.append(2, '\0'); // the extension's size: none
        }
        bytes += each;
    }
    // Reached when the walk ends without a data chunk, whether called from the constructor or from
    // close().
    throw std::runtime_error("cannot write " + mPath + ": libsndfile wrote no data chunk");
}

std::string WavWriter::withRiffSize(std::string header, uint64_t fileBytes) const
{
    std::string size;
    // The RIFF size leaves out the 8 bytes of the RIFF id and size field, so a 1000-byte file gets
    // 992.
    appendSize32(size, fileBytes - 8, mInfo.bigEndian);
    return header.replace(4, 4, size);
}

void WavWriter::writeAt(const std::string& bytes, uint64_t at)
{
    // Offsets count from the sink's start, where the descriptor stood when the writer was made.
    if (const int error =
            writeFullyAt(mFd, bytes.data(), bytes.size(), static_cast<uint64_t>(mSink->start) + at);
        error != 0)
        throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(error));
}

WavWriter::~WavWriter()
{
    closeFile(mFile);
    closeDescriptor(mFd);
}

void WavWriter::write(const float* const* channels, int32_t frames)
{
    const bool floats = isFloat(mInfo.format);
    std::array<float, kScratchFrames * kMaxWavChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxWavChannels> intSamples;
    // scale is 2^(31 - mShift) steps per unit: with mShift 8 it is 8388608, and top, the largest
    // positive step, is 8388607.
    const double scale = static_cast<double>(int64_t{1} << (31 - mShift));
    const double top = scale - 1.0;
    // The top steps of 32-bit PCM have no float of their own: they read as
    // 1.0, which therefore writes as the top step and is not clipping.
    const double topAsRead = mShift == 0 ? scale : top;
    // Written as frames > max - written so the check itself cannot overflow; when it fails,
    // nothing of the block is written.
    if (frames > mMaxFrames - mWritten)
        throw tooLargeError(mPath, mWritten + frames, mMaxFrames);
    // Each of the `count` frames from `done` on, converted, into `to`.
    const auto interleave = [&](int32_t done, int32_t count, auto* to, auto convert)
    {
        // Sample i of channel c lands at i * channels + c, the interleaved order sf_writef_*
        // takes.
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
                to[static_cast<size_t>(i * mInfo.channels + c)] = convert(channels[c][done + i]);
    };
    for (int32_t done = 0; done < frames;)
    {
        // Blocks of at most kScratchFrames frames fit the stack buffers, which hold
        // kMaxWavChannels channels, so the channel count must not exceed that.
        const int32_t count = std::min(frames - done, kScratchFrames);
        // Counted per block and added to mNonFinite once the block is converted.
        int64_t nonFinite = 0;
        if (floats)
            interleave(done, count, floatSamples.data(),
                       [&](float x)
                       {
                           const bool finite = std::isfinite(x);
                           nonFinite += finite ? 0 : 1;
                           return finite ? x : 0.0f;
                       });
        else
            interleave(done, count, intSamples.data(),
                       [&](float x)
                       {
                           if (!std::isfinite(x))
                           {
                               ++nonFinite;
                               return 0;
                           }
                           double step = std::nearbyint(static_cast<double>(x) * scale);
                           // With mShift 8, 1.0 gives step 8388608, above topAsRead, so it counts
                           // as clipped and writes 8388607. With mShift 0, 1.0 gives 2^31, which
                           // equals topAsRead and passes unclipped.
                           if (!(step >= -scale && step <= topAsRead))
                           {
                               ++mClipped;
                               step = step < 0.0 ? -scale : top;
                           }
                           // Pulls the unclipped 2^31 of the 32-bit case down to the top step.
                           step = std::min(step, top);
                           // Shifting left by mShift puts the step back at 32-bit full scale: with
                           // mShift 8, 8388607 becomes 2147483392.
                           return static_cast<int>(static_cast<int64_t>(step) * (int64_t{1} << mShift));
                       });
        mNonFinite += nonFinite;
        // These write through the sink, which sends the audio to the descriptor and records any
        // write error.
        const sf_count_t written = floats ? sf_writef_float(mFile, floatSamples.data(), count)
                                          : sf_writef_int(mFile, intSamples.data(), count);
        // The sink's errno is preferred because it names the failed write behind a short count;
        // otherwise libsndfile's own message is used.
        if (written != count)
            throw std::runtime_error("cannot write " + mPath + ": " +
                                     (mSink->error != 0 ? std::strerror(mSink->error) : sf_strerror(mFile)));
        done += count;
        mWritten += count;
    }
}

void WavWriter::close()
{
    // mFile is cleared first so this handle reaches sf_close only once, even if close() throws or
    // is called again.
    SNDFILE* file = mFile;
    mFile = nullptr;
    // sf_close rewrites libsndfile's header through the sink into its memory; a sink error from
    // that or from the last audio fails the file too.
    if (file != nullptr && (sf_close(file) != 0 || mSink->error != 0))
    {
        closeDescriptor(mFd);
        throw std::runtime_error((mSink->error != 0 ? "cannot write " : "cannot complete ") + mPath +
                                 (mSink->error != 0 ? std::string(": ") + std::strerror(mSink->error) : ""));
    }
    if (mFd >= 0)
    {
        // The chunks after the audio follow its pad byte, written here
        // whether libsndfile wrote it or not; the header, with the data
        // chunk's size, comes last.
        const auto audioEnd = static_cast<uint64_t>(mSink->length + mSink->shift);
        const std::string tail = (audioEnd % 2 == 1 ? std::string(1, '\0') : std::string()) + mAfter;
        try
        {
            // The trailing chunks go down before the header, so the header's sizes are written
            // only after the bytes they count.
            writeAt(tail, audioEnd);
            uint64_t audioAt = 0;
            // Rebuilt from libsndfile's final header, whose data chunk now carries the size
            // sf_close gave it.
            const std::string start = header(audioAt);
            // The audio was placed by the offset taken at open; a different offset now would leave
            // the header pointing somewhere other than the audio.
            if (audioAt != static_cast<uint64_t>(mSink->audioAt))
                throw std::runtime_error("cannot complete " + mPath + ": libsndfile moved its audio");
            // The file ends at audioEnd plus the pad byte and trailing chunks.
            writeAt(withRiffSize(start, audioEnd + tail.size()), 0);
        }
        catch (...)
        {
            closeDescriptor(mFd);
            throw;
        }
    }
    const int fd = mFd;
    // Cleared before ::close, so the writer no longer holds the descriptor whether or not ::close
    // succeeds.
    mFd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(errno));
}

void checkWrittenWav(int fd, const std::string& path)
{
    const auto fail = [&path](const std::string& reason)
    { return std::runtime_error("cannot write " + shownPath(path) + ": " + reason); };
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0)
        throw fail(std::strerror(errno));
    const auto length = static_cast<uint64_t>(status.st_size);
    const RiffBytes file(fd, 0, length);
    unsigned char header[12]; // "RIFF" or "RIFX", its size and "WAVE"
    int error = 0;
    // A short read with no error means the file is under 12 bytes.
    if (file.read(header, sizeof header, 0, &error) != sizeof header)
        throw fail(error != 0
                       ? std::strerror(error)
                       : "it came out " + std::to_string(length) + " bytes long, too short for a WAV file");
    // Anything other than RIFX is walked as little-endian.
    const bool bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    ChunkWalker chunks(file, sizeof header, bigEndian, ChunkWalker::Pads::Present);
    // Walks every chunk only to learn where the walk stops.
    while (chunks.next())
    {
    }
    const uint64_t chunksEnd = chunks.position();
    // Example: a 1000-byte file whose chunks, pads included, end at 999 fails here.
    if (chunksEnd != length)
        throw fail("it came out " + std::to_string(length) + " bytes long, where its chunks take " +
                   std::to_string(chunksEnd));
    // A RIFF size of 992 means a 1000-byte file.
    const uint64_t riffEnd = uint64_t{size32(header + 4, bigEndian)} + 8;
    if (riffEnd != length)
        throw fail("it came out " + std::to_string(length) + " bytes long, where its RIFF header says " +
                   std::to_string(riffEnd));
}

} // namespace corvale::host
