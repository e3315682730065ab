/*
 * Opens a WAV file, or standard input, and has libsndfile read it as planar floats. Any input that
 * is not a regular file is first spooled to one. The chunks are scanned by scanLayout first;
 * WavSource then serves libsndfile the file with left-out pad bytes put back and some header
 * fields replaced. The constructor's order matters: checkChunks runs, then the pads and replaced
 * fields are set before sf_open_virtual reads the header, and the format, data and kept-chunk
 * checks follow inside a try that closes the handle on failure. read pulls frames in blocks of
 * kScratchFrames and counts samples that are not finite or lie beyond float range.
 */
#include "WavReader.h"

#include "FileIo.h"
#include "RiffChunks.h"
#include "ShownPath.h"
#include "SpooledStream.h"
#include "WavFormat.h"
#include "WavLayout.h"
#include "WavSource.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
// The fields libsndfile reads otherwise than the file holds them, where
// they stand in the file as it reads it (see WavLayout::viewOf), in
// ascending order.
std::vector<WavSource::Field> replacedFields(const WavLayout& layout)
{
    std::vector<WavSource::Field> fields;
    // Each field goes at viewOf(at), its place in the file with the pads put back, since that is
    // what libsndfile reads; the first bytes.size() bytes of `bytes` are copied in.
    const auto replace = [&](uint64_t at, const std::string& bytes)
    {
        fields.push_back({layout.viewOf(at), {}});
        std::memcpy(fields.back().bytes.data(), bytes.data(), fields.back().bytes.size());
    };
    // libsndfile reads a data chunk of unknown size to the end of the file;
    // one left at size 0 before audio, or at sox's size of a stream, reads
    // as one. One whose placeholder size is followed by chunks reads as the
    // audio before them.
    if (layout.dataToEnd && layout.dataSize != kUnknownDataSize)
    {
        // Offset 4 is the RIFF size field and dataAt + 4 the data chunk's size field; both become
        // 0xFFFFFFFF.
        replace(4, "\xFF\xFF\xFF\xFF");
        replace(layout.dataAt + 4, "\xFF\xFF\xFF\xFF");
    }
    if (layout.audioBeforeChunks)
    {
        std::string size;
        // Written in the file's own byte order, so it stands in for the four size bytes as they
        // are stored.
        appendSize32(size, *layout.audioBeforeChunks, layout.bigEndian);
        replace(layout.dataAt + 4, size);
    }
    // Each run of chunks the reader reads itself reads as one it skips.
    for (const auto& run : layout.hidden)
    {
        std::string size;
        appendSize32(size, run.size, layout.bigEndian);
        // The run's first chunk gets the id "skip" and run.size, which already counts the pads put
        // back, so libsndfile passes over the whole run as one chunk.
        replace(run.at, "skip");
        replace(run.at + 4, size);
    }
    // The data fields are pushed before the runs' fields, although a run may stand before the data
    // chunk, so they are sorted before being handed over.
    std::sort(fields.begin(), fields.end());
    return fields;
}
} // namespace

WavReader::WavReader(const std::string& path) : mPath(shownPath(path))
{
    const bool standardInput = path == "-";
    // Standard input is duplicated rather than used, so closing the UniqueFd never closes
    // descriptor 0.
    UniqueFd fd(standardInput ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                              : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const auto refusal = [&](const std::string& reason) { return std::runtime_error(mPath + ": " + reason); };
    if (!fd)
        throw refusal(std::strerror(errno));
    struct stat status
    {
    };
    const auto readStatus = [&]
    {
        if (fstat(fd.get(), &status) != 0)
            throw refusal(std::strerror(errno));
    };
    // A shell's 0>>file opens standard input for writing only.
    if (standardInput && (fcntl(fd.get(), F_GETFL) & O_ACCMODE) == O_WRONLY)
        throw refusal("standard input is not open for reading");
    readStatus();
    if (S_ISDIR(status.st_mode))
        throw refusal("a directory, not a WAV file");
    // Standard input is read from where it stands, as a stream is.
    uint64_t start = 0;
    // A regular file given as standard input is read from its current offset. A failed lseek
    // returns -1, which is clamped to 0.
    if (standardInput && S_ISREG(status.st_mode))
        start = static_cast<uint64_t>(std::max<off_t>(lseek(fd.get(), 0, SEEK_CUR), 0));
    if (!S_ISREG(status.st_mode))
    {
        fd = UniqueFd(spooled(fd.release(), mPath)); // which names it in messages as given: as shown
        // The status is read again so that st_size is the spooled copy's size; start stays 0 for
        // such input.
        readStatus();
    }
    // The max keeps a start past the end from wrapping: with st_size 100 and start 120, size is 0.
    const uint64_t size = std::max<uint64_t>(static_cast<uint64_t>(status.st_size), start) - start;
    mSource = std::make_unique<WavSource>(fd.get(), start, size);
    // Released only once the source exists: if make_unique throws, the UniqueFd still closes the
    // descriptor.
    fd.release(); // the source's now
    const RiffBytes& file = mSource->file;
    const WavLayout layout = scanLayout(file);
    checkChunks(layout, path);
    // Both must be set before sf_open_virtual, which reads the header through them.
    mSource->putBackPads(layout.padsLeftOut);
    mSource->replaced = replacedFields(layout);
    SF_INFO info{};
    mFile = sf_open_virtual(&mSource->io, SFM_READ, &info, mSource->user());
    if (mFile == nullptr)
    {
        // The scan's reason is preferred; otherwise libsndfile's last open error is shown.
        const std::string reason = unreadableReason(layout);
        throw std::runtime_error(mPath + ": " +
                                 (reason.empty()
                                      ? "not a readable WAV file (" + std::string(sf_strerror(nullptr)) + ")"
                                      : reason));
    }
    try
    {
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
            throw std::runtime_error(mPath + ": not a WAV file");
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const Encoding* encoding = encodingOfSubtype(subtype);
        if (encoding == nullptr)
            throw std::runtime_error(
                mPath + ": " + formatName(subtype) +
                " is not supported (8-, 16-, 24- or 32-bit PCM, or 32- or 64-bit float)");
        if (info.channels < 1 || info.channels > kMaxWavChannels)
            throw std::runtime_error(mPath + ": " + std::to_string(info.channels) +
                                     " channels; only mono and stereo are supported");
        mInfo.bigEndian = (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
        // Compared only when the scan found a RIFF or RIFX header.
        if (layout.wav && mInfo.bigEndian != layout.bigEndian)
            throw std::runtime_error(mPath + ": not a readable WAV file (libsndfile reads its samples in the "
                                             "wrong byte order)");
        checkDataChunk(layout, path);
        if (layout.hasData)
        {
            // libsndfile reads the whole frames of the data chunk's audio.
            const auto frameBytes =
                static_cast<uint64_t>(encoding->bytes) * static_cast<uint64_t>(info.channels);
            // For example, 16-bit stereo has 4-byte frames; 1001 bytes of audio leave 1 partial
            // byte.
            mPartialFrameBytes = static_cast<int64_t>(layout.audioBytes() % frameBytes);
        }
        mInfo.format = encoding->format;
        mInfo.extensible = major == SF_FORMAT_WAVEX;
        if (mInfo.extensible)
        {
            std::vector<int> map(static_cast<size_t>(info.channels));
            // The map is kept only when libsndfile answers it and no entry is invalid; otherwise
            // channelMap stays as it was.
            if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                           static_cast<int>(map.size() * sizeof(int))) == SF_TRUE &&
                std::find(map.begin(), map.end(), SF_CHANNEL_MAP_INVALID) == map.end())
                mInfo.channelMap.assign(map.begin(), map.end());
        }
        readKeptChunks(file, layout, path, mInfo);
        mStrayBytes = layout.chunksEnd < layout.fileSize ? layout.fileSize - layout.chunksEnd : 0;
        mFormatBytesLeftOut = layout.formatBytesLeftOut();
    }
    catch (...)
    {
        // A throwing constructor runs no destructor, so the handle is closed here before
        // rethrowing.
        closeFile(mFile);
        throw;
    }
    // These are set only once every check has passed.
    mInfo.channels = info.channels;
    mInfo.sampleRate = info.samplerate;
    mInfo.frames = info.frames;
    mShift = shiftOf(mInfo.format);
}

WavReader::~WavReader()
{
    closeFile(mFile);
}

int32_t WavReader::read(float* const* channels, int32_t frames)
{
    const WavSampleFormat format = mInfo.format;
    int32_t done = 0;
    // Only one of the three buffers is used, chosen by the format; each holds a block of the
    // largest channel count.
    std::array<double, kScratchFrames * kMaxWavChannels> doubleSamples;
    std::array<float, kScratchFrames * kMaxWavChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxWavChannels> intSamples;
    // Each sample of the `got` frames just read, converted, to its channel.
    const auto deinterleave = [&](sf_count_t got, auto convert)
    {
        for (sf_count_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
                channels[c][done + i] = convert(static_cast<size_t>(i * mInfo.channels + c));
    };
    // Where mShift is 16, a shifted sample lies in -32768..32767 and scale is 1/32768, so the
    // results lie in [-1, 1).
    const double scale = 1.0 / static_cast<double>(int64_t{1} << (31 - mShift));
    while (done < frames)
    {
        const int32_t want = std::min(frames - done, kScratchFrames);
        const sf_count_t got = format == WavSampleFormat::Float64
                                   ? sf_readf_double(mFile, doubleSamples.data(), want)
                               : isFloat(format) ? sf_readf_float(mFile, floatSamples.data(), want)
                                                 : sf_readf_int(mFile, intSamples.data(), want);
        // libsndfile's own error and the source's errno are checked after each block, before any
        // of its samples are used.
        if (sf_error(mFile) != SF_ERR_NO_ERROR)
            throw std::runtime_error(mPath + ": read error: " + sf_strerror(mFile));
        if (mSource->error != 0)
            throw std::runtime_error(mPath + ": read error: " + std::strerror(mSource->error));
        if (format == WavSampleFormat::Float64)
            deinterleave(got,
                         [&](size_t at)
                         {
                             // The nearest float: past the largest, an
                             // infinity.
                             const double x = doubleSamples[at];
                             const auto rounded = static_cast<float>(x);
                             mNonFinite += std::isfinite(x) ? 0 : 1;
                             mBeyondFloat += std::isfinite(x) && !std::isfinite(rounded) ? 1 : 0;
                             return rounded;
                         });
        else if (isFloat(format))
            deinterleave(got,
                         [&](size_t at)
                         {
                             mNonFinite += std::isfinite(floatSamples[at]) ? 0 : 1;
                             return floatSamples[at];
                         });
        else
            deinterleave(got,
                         [&](size_t at) { return static_cast<float>((intSamples[at] >> mShift) * scale); });
        done += static_cast<int32_t>(got);
        // A short block means the audio has ended, so fewer than `frames` frames are answered.
        if (got < want)
            break;
    }
    return done;
}

} // namespace corvale::host
