#include "WavFile.h"

#include <sndfile.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace corvale::host
{

namespace
{
constexpr int32_t kMaxChannels = 2;
constexpr int32_t kScratchFrames = 4096;

int32_t shiftOf(WavSampleFormat format) noexcept
{
    switch (format)
    {
    case WavSampleFormat::Pcm16:
        return 16;
    case WavSampleFormat::Pcm24:
        return 8;
    case WavSampleFormat::Float32:
        break;
    }
    return 0;
}

std::string subtypeText(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return "8-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_ULAW:
        return "u-law";
    case SF_FORMAT_ALAW:
        return "A-law";
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
        return "ADPCM";
    case SF_FORMAT_GSM610:
        return "GSM 6.10";
    default:
        return "a compressed format";
    }
}

uint32_t le32(const unsigned char* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// libsndfile reads as much of a cut-short data chunk as there is and says
// nothing; the chunk's declared size is checked against the file here.
void checkDataChunkComplete(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<uint64_t>(static_cast<std::streamoff>(file.tellg()));
    uint64_t at = 12; // after "RIFF", its size and "WAVE"
    unsigned char header[8];
    while (at + 8 <= fileSize)
    {
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(header), sizeof header))
            break;
        const uint64_t size = le32(header + 4);
        if (std::memcmp(header, "data", 4) == 0)
        {
            if (at + 8 + size > fileSize)
                throw std::runtime_error(path + ": truncated WAV file: its data chunk claims " +
                                         std::to_string(size) + " bytes, the file holds " +
                                         std::to_string(fileSize - at - 8));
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
} // namespace

const char* wavSampleFormatText(WavSampleFormat format) noexcept
{
    switch (format)
    {
    case WavSampleFormat::Pcm16:
        return "16-bit PCM";
    case WavSampleFormat::Pcm24:
        return "24-bit PCM";
    case WavSampleFormat::Float32:
        break;
    }
    return "32-bit float";
}

// --- WavReader ---

WavReader::WavReader(const std::string& path) : mPath(path)
{
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    probe.close();

    SF_INFO info{};
    mFile = sf_open(path.c_str(), SFM_READ, &info);
    if (mFile == nullptr)
        throw std::runtime_error(path + ": not a readable WAV file (" + sf_strerror(nullptr) + ")");
    try
    {
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
            throw std::runtime_error(path + ": not a WAV file");
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        case SF_FORMAT_PCM_16:
            mInfo.format = WavSampleFormat::Pcm16;
            break;
        case SF_FORMAT_PCM_24:
            mInfo.format = WavSampleFormat::Pcm24;
            break;
        case SF_FORMAT_FLOAT:
            mInfo.format = WavSampleFormat::Float32;
            break;
        default:
            throw std::runtime_error(path + ": " + subtypeText(info.format & SF_FORMAT_SUBMASK) +
                                     " is not supported (16- or 24-bit PCM or 32-bit float)");
        }
        if (info.channels < 1 || info.channels > kMaxChannels)
            throw std::runtime_error(path + ": " + std::to_string(info.channels) +
                                     " channels; only mono and stereo are supported");
        checkDataChunkComplete(path);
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
    int32_t done = 0;
    std::array<float, kScratchFrames * kMaxChannels> floats;
    std::array<int, kScratchFrames * kMaxChannels> ints;
    while (done < frames)
    {
        const int32_t want = std::min(frames - done, kScratchFrames);
        const sf_count_t got = mInfo.format == WavSampleFormat::Float32
                                   ? sf_readf_float(mFile, floats.data(), want)
                                   : sf_readf_int(mFile, ints.data(), want);
        if (sf_error(mFile) != SF_ERR_NO_ERROR)
            throw std::runtime_error(mPath + ": read error: " + sf_strerror(mFile));
        const double scale = 1.0 / static_cast<double>(int64_t{1} << (31 - mShift));
        for (sf_count_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                channels[c][done + i] = mInfo.format == WavSampleFormat::Float32
                                            ? floats[at]
                                            : static_cast<float>((ints[at] >> mShift) * scale);
            }
        done += static_cast<int32_t>(got);
        if (got < want)
            break;
    }
    return done;
}

// --- WavWriter ---

WavWriter::WavWriter(const std::string& path, const WavInfo& info)
    : mPath(path), mInfo(info), mShift(shiftOf(info.format))
{
    open(-1);
}

WavWriter::WavWriter(int fd, const std::string& path, const WavInfo& info)
    : mPath(path), mInfo(info), mShift(shiftOf(info.format))
{
    open(fd);
}

void WavWriter::open(int fd)
{
    SF_INFO sfInfo{};
    sfInfo.channels = mInfo.channels;
    sfInfo.samplerate = mInfo.sampleRate;
    sfInfo.format = SF_FORMAT_WAV | (mInfo.format == WavSampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                     : mInfo.format == WavSampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                              : SF_FORMAT_FLOAT);
    mFile =
        fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_TRUE) : sf_open(mPath.c_str(), SFM_WRITE, &sfInfo);
    if (mFile == nullptr)
        throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(nullptr));
}

WavWriter::~WavWriter()
{
    closeFile(mFile);
}

void WavWriter::write(const float* const* channels, int32_t frames)
{
    std::array<float, kScratchFrames * kMaxChannels> floats;
    std::array<int, kScratchFrames * kMaxChannels> ints;
    const double scale = static_cast<double>(int64_t{1} << (31 - mShift));
    const double top = scale - 1.0;
    for (int32_t done = 0; done < frames;)
    {
        const int32_t count = std::min(frames - done, kScratchFrames);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                const float x = channels[c][done + i];
                if (mInfo.format == WavSampleFormat::Float32)
                {
                    floats[at] = x;
                    continue;
                }
                double step = std::nearbyint(static_cast<double>(x) * scale);
                if (!(step >= -scale && step <= top)) // NaN clips to zero
                {
                    ++mClipped;
                    step = std::isnan(step) ? 0.0 : step < 0.0 ? -scale : top;
                }
                ints[at] = static_cast<int>(static_cast<int64_t>(step) * (int64_t{1} << mShift));
            }
        const sf_count_t written = mInfo.format == WavSampleFormat::Float32
                                       ? sf_writef_float(mFile, floats.data(), count)
                                       : sf_writef_int(mFile, ints.data(), count);
        if (written != count)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(mFile));
        done += count;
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
