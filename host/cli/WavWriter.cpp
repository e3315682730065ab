/*
 * Writes a WAV file through libsndfile on a descriptor it owns, then finishes it by hand. The
 * constructor opens the file, has libsndfile write its header at once to learn where the audio
 * starts, and from that and the tag chunk sets the most frames the file may take; write turns
 * planar floats into interleaved blocks, counting clipped and non-finite samples; close finishes
 * libsndfile's file, appends the INFO chunk and rewrites the RIFF size, which the destructor does
 * not do. checkWrittenWav reads a finished file back to check its chunks and RIFF size against its
 * length.
 */
#include "WavWriter.h"

#include "InfoList.h"
#include "OutputFiles.h"
#include "RiffChunks.h"
#include "WavFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
std::runtime_error tooLargeError(const std::string& path, int64_t frames, int64_t maxFrames)
{
    return std::runtime_error("cannot write " + path + ": " + std::to_string(frames) +
                              " frames would take it past the 4 GiB a WAV file can hold (" +
                              std::to_string(maxFrames) + " frames fit)");
}
} // namespace

WavWriter::WavWriter(int fd, const std::string& path, const WavInfo& info)
    : mPath(path), mFd(fd), mInfo(info), mShift(shiftOf(info.format))
{
    try
    {
        // libsndfile writes the file from the descriptor's position on.
        mStart = lseek(fd, 0, SEEK_CUR);
        mTagChunk = infoChunk(mInfo.tags, mInfo.bigEndian, mPath);
        SF_INFO sfInfo{};
        sfInfo.channels = mInfo.channels;
        sfInfo.samplerate = mInfo.sampleRate;
        // A big-endian file gets a plain header even when an extensible one was asked for.
        const bool extensible = mInfo.extensible && !mInfo.bigEndian;
        sfInfo.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | encodingOf(mInfo.format).subtype |
                        (mInfo.bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_FILE);
        // SF_FALSE leaves the descriptor open on sf_close, so this class closes it itself.
        mFile = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_FALSE);
        if (mFile == nullptr)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(nullptr));
        // Set before any audio, so that libsndfile writes the header's
        // channel mask from it.
        if (extensible && !mInfo.channelMap.empty())
        {
            std::vector<int> map(mInfo.channelMap.begin(), mInfo.channelMap.end());
            // A map that does not give one speaker for each channel, or one libsndfile cannot turn
            // into a mask, refuses the file.
            if (map.size() != static_cast<size_t>(mInfo.channels) ||
                sf_command(mFile, SFC_SET_CHANNEL_MAP_INFO, map.data(),
                           static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
                throw std::runtime_error("cannot write " + mPath + ": its channel map has no channel mask");
        }
        // The header as it will stay leaves the descriptor where the audio
        // begins.
        sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        const off_t audio = lseek(fd, 0, SEEK_CUR);
        // lseek fails on a descriptor such as a pipe, leaving a negative start.
        if (mStart < 0 || audio < mStart)
            throw std::runtime_error("cannot write " + mPath + ": it is not a file that can be positioned");
        // The header and the tag chunk together are all the bytes besides the audio.
        const uint64_t otherBytes = static_cast<uint64_t>(audio - mStart) + mTagChunk.size();
        if (otherBytes > kMaxFileBytes)
            throw std::runtime_error("cannot write " + mPath + ": its " + longestTagText(mInfo.tags) +
                                     " takes it past the 4 GiB a WAV file can hold");
        const Encoding& encoding = encodingOf(mInfo.format);
        mMaxFrames = maxWavFrames(otherBytes, static_cast<uint64_t>(encoding.bytes) *
                                                  static_cast<uint64_t>(mInfo.channels));
        if (mInfo.frames > mMaxFrames)
            throw tooLargeError(mPath, mInfo.frames, mMaxFrames);
    }
    catch (...)
    {
        // The writer owns the descriptor even when its constructor throws, and its destructor does
        // not run then, so both are closed here.
        closeFile(mFile);
        closeDescriptor(mFd);
        throw;
    }
}

WavWriter::~WavWriter()
{
    closeFile(mFile);
    closeDescriptor(mFd);
}

void WavWriter::write(const float* const* channels, int32_t frames)
{
    const bool floats = isFloat(mInfo.format);
    // Each array holds one block of at most kScratchFrames frames, so the channel count must not
    // exceed kMaxWavChannels.
    std::array<float, kScratchFrames * kMaxWavChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxWavChannels> intSamples;
    // Steps run from -scale to scale - 1: with a shift of 16, from -32768 to 32767, each handed to
    // libsndfile multiplied by 65536.
    const double scale = static_cast<double>(int64_t{1} << (31 - mShift));
    const double top = scale - 1.0;
    // The top steps of 32-bit PCM have no float of their own: they read as
    // 1.0, which therefore writes as the top step and is not clipping.
    const double topAsRead = mShift == 0 ? scale : top;
    // A call that would pass the limit throws before any of its frames is written.
    if (frames > mMaxFrames - mWritten)
        throw tooLargeError(mPath, mWritten + frames, mMaxFrames);
    // Each of the `count` frames from `done` on, converted, into `to`.
    const auto interleave = [&](int32_t done, int32_t count, auto* to, auto convert)
    {
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
                to[static_cast<size_t>(i * mInfo.channels + c)] = convert(channels[c][done + i]);
    };
    for (int32_t done = 0; done < frames;)
    {
        const int32_t count = std::min(frames - done, kScratchFrames);
        int64_t nonFinite = 0;
        if (floats)
            interleave(done, count, floatSamples.data(),
                       [&](float x)
                       {
                           const bool finite = std::isfinite(x);
                           nonFinite += finite ? 0 : 1;
                           // NaN and infinities become 0 and are counted in mNonFinite.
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
                           // nearbyint rounds in the current rounding mode, by default to the
                           // nearest step with ties to even.
                           double step = std::nearbyint(static_cast<double>(x) * scale);
                           // In 16 bits 1.0 gives 32768, past topAsRead, so it counts as a clip
                           // and writes as 32767.
                           if (!(step >= -scale && step <= topAsRead))
                           {
                               ++mClipped;
                               step = step < 0.0 ? -scale : top;
                           }
                           step = std::min(step, top);
                           return static_cast<int>(static_cast<int64_t>(step) * (int64_t{1} << mShift));
                       });
        mNonFinite += nonFinite;
        const sf_count_t written = floats ? sf_writef_float(mFile, floatSamples.data(), count)
                                          : sf_writef_int(mFile, intSamples.data(), count);
        // A short write throws; the earlier blocks of this call stay written and counted in
        // mWritten, this block is not counted.
        if (written != count)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(mFile));
        done += count;
        mWritten += count;
    }
}

void WavWriter::close()
{
    // mFile is cleared first, so a second close or the destructor does not close it again.
    SNDFILE* file = mFile;
    mFile = nullptr;
    if (file != nullptr && sf_close(file) != 0)
    {
        closeDescriptor(mFd);
        throw std::runtime_error("cannot complete " + mPath);
    }
    if (mFd >= 0 && !mTagChunk.empty())
    {
        // The tags follow the audio and its pad byte (libsndfile writes
        // one); the RIFF size then counts them.
        const off_t end = lseek(mFd, 0, SEEK_END);
        // Counted from mStart, an odd length gets a zero byte first: 1001 bytes of header and
        // audio become 1002 before the tags, and the RIFF size is then 1002 plus the tag chunk,
        // less 8.
        std::string tail = (end - mStart) % 2 == 1 ? std::string(1, '\0') : std::string();
        tail += mTagChunk;
        std::string riffSize;
        appendSize32(riffSize, static_cast<uint64_t>(end - mStart) + tail.size() - 8, mInfo.bigEndian);
        int error = end < 0 ? errno : writeFully(mFd, tail.data(), tail.size());
        if (error == 0)
            error = lseek(mFd, mStart + 4, SEEK_SET) < 0 ? errno
                                                         : writeFully(mFd, riffSize.data(), riffSize.size());
        if (error != 0)
        {
            closeDescriptor(mFd);
            throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(error));
        }
    }
    const int fd = mFd;
    // Cleared before closing, so the destructor never closes the descriptor a second time, even
    // when this close fails.
    mFd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(errno));
}

void checkWrittenWav(int fd, const std::string& path)
{
    const auto fail = [&path](const std::string& reason)
    { return std::runtime_error("cannot write " + path + ": " + reason); };
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0)
        throw fail(std::strerror(errno));
    const auto length = static_cast<uint64_t>(status.st_size);
    unsigned char header[12]; // "RIFF" or "RIFX", its size and "WAVE"
    int error = 0;
    if (readFully(fd, header, sizeof header, 0, &error) != sizeof header)
        throw fail(error != 0
                       ? std::strerror(error)
                       : "it came out " + std::to_string(length) + " bytes long, too short for a WAV file");
    const bool bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    ChunkWalker chunks(fd, sizeof header, length, bigEndian);
    uint64_t padsMissing = 0;
    while (const auto chunk = chunks.next())
        padsMissing += chunk->padMissing ? 1 : 0;
    // Each chunk's missing pad byte is counted as if present when measuring where the chunks end.
    const uint64_t chunksEnd = chunks.position() + padsMissing;
    if (chunksEnd != length)
        throw fail("it came out " + std::to_string(length) + " bytes long, where its chunks take " +
                   std::to_string(chunksEnd));
    const uint64_t riffEnd = uint64_t{size32(header + 4, bigEndian)} + 8;
    if (riffEnd != length)
        throw fail("it came out " + std::to_string(length) + " bytes long, where its RIFF header says " +
                   std::to_string(riffEnd));
}

} // namespace corvale::host
