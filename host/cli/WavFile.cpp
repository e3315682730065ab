#include "WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
constexpr int32_t kMaxChannels = 2;
constexpr int32_t kScratchFrames = 4096;
// A data chunk's size when the writer did not know it.
constexpr uint32_t kUnknownDataSize = 0xFFFFFFFFu;
// The largest size a WAV file's 32-bit size fields hold: that of the data
// chunk, and that of the RIFF chunk (the file after its first 8 bytes).
constexpr uint64_t kMaxChunkSize = 0xFFFFFFFFu;

struct Encoding
{
    WavSampleFormat format;
    int subtype;   // libsndfile's
    int32_t bits;  // of a PCM sample; 0 for floats
    int32_t bytes; // of a sample in the file
    const char* text;
};

// In the order of WavSampleFormat.
constexpr Encoding kEncodings[] = {
    {WavSampleFormat::Pcm8, SF_FORMAT_PCM_U8, 8, 1, "8-bit PCM"},
    {WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 16, 2, "16-bit PCM"},
    {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 24, 3, "24-bit PCM"},
    {WavSampleFormat::Pcm32, SF_FORMAT_PCM_32, 32, 4, "32-bit PCM"},
    {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0, 4, "32-bit float"},
    {WavSampleFormat::Float64, SF_FORMAT_DOUBLE, 0, 8, "64-bit float"},
};

static_assert(
    []
    {
        for (size_t i = 0; i < std::size(kEncodings); ++i)
            if (static_cast<size_t>(kEncodings[i].format) != i)
                return false;
        return true;
    }(),
    "kEncodings is in the order of WavSampleFormat");

const Encoding& encodingOf(WavSampleFormat format) noexcept
{
    return kEncodings[static_cast<size_t>(format)];
}

bool isFloat(WavSampleFormat format) noexcept
{
    return encodingOf(format).bits == 0;
}

// Bits below a PCM sample in the 32-bit integers libsndfile reads and writes.
int32_t shiftOf(WavSampleFormat format) noexcept
{
    return isFloat(format) ? 0 : 32 - encodingOf(format).bits;
}

// libsndfile's name of a format or encoding ("U-Law", "IMA ADPCM").
std::string formatName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "this encoding";
    return info.name;
}

// A 32-bit size field in the file's byte order.
uint32_t size32(const unsigned char* p, bool bigEndian) noexcept
{
    if (bigEndian)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// libsndfile reads as much of a cut-short data chunk as there is and says
// nothing; the chunk's declared size is checked against the file here. A
// size that says "unknown" reaches to the end of the file, as libsndfile
// reads it, but it reads no more of it than a data chunk can hold: a file
// whose audio runs past that is refused rather than cut.
// `fd` is the open file's; it is read where it stands, not moved.
void checkDataChunk(int fd, const std::string& path, bool bigEndian)
{
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0)
        return;
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    uint64_t at = 12; // after "RIFF", its size and "WAVE"
    unsigned char header[8];
    while (at + 8 <= fileSize)
    {
        if (pread(fd, header, sizeof header, static_cast<off_t>(at)) != static_cast<ssize_t>(sizeof header))
            break;
        const uint64_t size = size32(header + 4, bigEndian);
        if (std::memcmp(header, "data", 4) == 0)
        {
            const uint64_t held = fileSize - at - 8;
            if (size != kUnknownDataSize && size > held)
                throw std::runtime_error(path + ": truncated WAV file: its data chunk claims " +
                                         std::to_string(size) + " bytes, the file holds " +
                                         std::to_string(held));
            if (size == kUnknownDataSize && held > kMaxChunkSize)
                throw std::runtime_error(
                    path + ": too large for a WAV file: its data chunk of unknown size runs " +
                    std::to_string(held) + " bytes to the end of the file, more than the " +
                    std::to_string(kMaxChunkSize) + " bytes (4 GiB) a data chunk can hold");
            return;
        }
        at += 8 + size + (size & 1);
    }
}

void closeFile(SNDFILE*& file) noexcept
{
    if (file != nullptr)
        sf_close(file);
    file = nullptr;
}

// The most frames a WAV file holds after a header of `headerBytes` (all that
// libsndfile writes before the audio): its RIFF size counts all but the
// file's first 8 bytes, with a pad byte after data of an odd length.
int64_t maxFramesAfter(uint64_t headerBytes, uint64_t frameBytes) noexcept
{
    const uint64_t fileBytes = kMaxChunkSize + 8;
    if (headerBytes >= fileBytes)
        return 0;
    const uint64_t room = fileBytes - headerBytes;
    uint64_t frames = room / frameBytes;
    if (frames * frameBytes == room && room % 2 == 1)
        --frames;
    return static_cast<int64_t>(frames);
}

std::runtime_error tooLargeError(const std::string& path, int64_t frames, int64_t maxFrames)
{
    return std::runtime_error("cannot write " + path + ": " + std::to_string(frames) +
                              " frames would take it past the 4 GiB a WAV file can hold (" +
                              std::to_string(maxFrames) + " frames fit)");
}
} // namespace

const char* wavSampleFormatText(WavSampleFormat format) noexcept
{
    return encodingOf(format).text;
}

// --- WavReader ---

WavReader::WavReader(const std::string& path) : mPath(path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    SF_INFO info{};
    // libsndfile closes the descriptor with the file, and at once when it
    // cannot read it.
    mFile = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (mFile == nullptr)
        throw std::runtime_error(path + ": not a readable WAV file (" + sf_strerror(nullptr) + ")");
    try
    {
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
            throw std::runtime_error(path + ": not a WAV file");
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const auto* encoding = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                            [&](const Encoding& each) { return each.subtype == subtype; });
        if (encoding == std::end(kEncodings))
            throw std::runtime_error(
                path + ": " + formatName(subtype) +
                " is not supported (8-, 16-, 24- or 32-bit PCM, or 32- or 64-bit float)");
        if (info.channels < 1 || info.channels > kMaxChannels)
            throw std::runtime_error(path + ": " + std::to_string(info.channels) +
                                     " channels; only mono and stereo are supported");
        mInfo.bigEndian = (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
        checkDataChunk(fd, path, mInfo.bigEndian);
        mInfo.format = encoding->format;
        mInfo.extensible = major == SF_FORMAT_WAVEX;
        for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
            if (const char* text = sf_get_string(mFile, kind); text != nullptr)
                mInfo.tags.push_back({kind, text});
    }
    catch (...)
    {
        closeFile(mFile);
        throw;
    }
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
    const bool floats = isFloat(mInfo.format);
    int32_t done = 0;
    std::array<float, kScratchFrames * kMaxChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxChannels> intSamples;
    while (done < frames)
    {
        const int32_t want = std::min(frames - done, kScratchFrames);
        const sf_count_t got = floats ? sf_readf_float(mFile, floatSamples.data(), want)
                                      : sf_readf_int(mFile, intSamples.data(), want);
        if (sf_error(mFile) != SF_ERR_NO_ERROR)
            throw std::runtime_error(mPath + ": read error: " + sf_strerror(mFile));
        const double scale = 1.0 / static_cast<double>(int64_t{1} << (31 - mShift));
        for (sf_count_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                channels[c][done + i] =
                    floats ? floatSamples[at] : static_cast<float>((intSamples[at] >> mShift) * scale);
            }
        done += static_cast<int32_t>(got);
        if (got < want)
            break;
    }
    return done;
}

// --- WavWriter ---

WavWriter::WavWriter(int fd, const std::string& path, const WavInfo& info)
    : mPath(path), mInfo(info), mShift(shiftOf(info.format))
{
    // libsndfile writes the file from the descriptor's position on.
    const off_t start = lseek(fd, 0, SEEK_CUR);
    SF_INFO sfInfo{};
    sfInfo.channels = mInfo.channels;
    sfInfo.samplerate = mInfo.sampleRate;
    sfInfo.format = (mInfo.extensible && !mInfo.bigEndian ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) |
                    encodingOf(mInfo.format).subtype | (mInfo.bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_FILE);
    mFile = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_TRUE);
    if (mFile == nullptr)
        throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(nullptr));
    try
    {
        // Set before any audio, so that libsndfile writes them ahead of the data.
        for (const auto& tag : mInfo.tags)
            if (sf_set_string(mFile, tag.kind, tag.text.c_str()) != SF_ERR_NO_ERROR)
                throw std::runtime_error("cannot write " + mPath + ": its tag \"" + tag.text +
                                         "\" cannot be kept (" + sf_strerror(mFile) + ")");
        // The header as it will stay, tags included, leaves the descriptor
        // where the audio begins.
        sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        const off_t audio = lseek(fd, 0, SEEK_CUR);
        if (start < 0 || audio < start)
            throw std::runtime_error("cannot write " + mPath + ": it is not a file that can be positioned");
        const Encoding& encoding = encodingOf(mInfo.format);
        mMaxFrames =
            maxFramesAfter(static_cast<uint64_t>(audio - start),
                           static_cast<uint64_t>(encoding.bytes) * static_cast<uint64_t>(mInfo.channels));
        if (mInfo.frames > mMaxFrames)
            throw tooLargeError(mPath, mInfo.frames, mMaxFrames);
    }
    catch (...)
    {
        closeFile(mFile);
        throw;
    }
}

WavWriter::~WavWriter()
{
    closeFile(mFile);
}

void WavWriter::write(const float* const* channels, int32_t frames)
{
    const bool floats = isFloat(mInfo.format);
    std::array<float, kScratchFrames * kMaxChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxChannels> intSamples;
    const double scale = static_cast<double>(int64_t{1} << (31 - mShift));
    const double top = scale - 1.0;
    // The top steps of 32-bit PCM have no float of their own: they read as
    // 1.0, which therefore writes as the top step and is not clipping.
    const double topAsRead = mShift == 0 ? scale : top;
    if (frames > mMaxFrames - mWritten)
        throw tooLargeError(mPath, mWritten + frames, mMaxFrames);
    for (int32_t done = 0; done < frames;)
    {
        const int32_t count = std::min(frames - done, kScratchFrames);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                const float x = channels[c][done + i];
                if (floats)
                {
                    floatSamples[at] = x;
                    continue;
                }
                double step = std::nearbyint(static_cast<double>(x) * scale);
                if (!(step >= -scale && step <= topAsRead)) // NaN clips to zero
                {
                    ++mClipped;
                    step = std::isnan(step) ? 0.0 : step < 0.0 ? -scale : top;
                }
                step = std::min(step, top);
                intSamples[at] = static_cast<int>(static_cast<int64_t>(step) * (int64_t{1} << mShift));
            }
        const sf_count_t written = floats ? sf_writef_float(mFile, floatSamples.data(), count)
                                          : sf_writef_int(mFile, intSamples.data(), count);
        if (written != count)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(mFile));
        done += count;
        mWritten += count;
    }
}

void WavWriter::close()
{
    SNDFILE* file = mFile;
    mFile = nullptr;
    if (file != nullptr && sf_close(file) != 0)
        throw std::runtime_error("cannot complete " + mPath);
}

} // namespace corvale::host
