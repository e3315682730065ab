/*
 * Builds and inspects WAV files for the tests in two ways. Audio, raw samples and text tags go
 * through libsndfile: planar floats via writeAudio and readAudio, and unconverted samples via
 * writeRaw and readRaw. Byte helpers build or take apart RIFF and RIFX files directly. fieldAt and
 * fieldOf read and write fixed-width integers in the file's byte order and underlie the rest:
 * chunk, fmtBody and riffOf compose files, walkWav splits and checks one, and asStreamed and
 * asRifxExtensible rewrite header fields of an already written file. Problems are reported as
 * GoogleTest failures rather than return values.
 */
#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

std::string readText(const fs::path& path)
{
    // Binary mode keeps every byte as stored; a file that cannot be opened reads as an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

Audio noise(int channels, int frames, uint32_t seed, float amplitude)
{
    // One generator fills channel 0 first, then each next channel, so a seed always gives the same
    // audio for the same shape; samples lie in [-amplitude, amplitude).
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    Audio audio(channels, std::vector<float>(frames));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample(random);
    return audio;
}

void writeAudio(const fs::path& path, const Audio& audio, int rate, int format)
{
    SF_INFO info{};
    info.channels = static_cast<int>(audio.size());
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT_NE returns from this void function on failure, so nothing is written when the file
    // cannot be created.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The frame count comes from channel 0, so every channel must be at least that long; two
    // channels of 3 frames interleave as L0 R0 L1 R1 L2 R2, index i * 2 + c.
    const size_t frames = audio.empty() ? 0 : audio[0].size();
    std::vector<float> interleaved(frames * audio.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < audio.size(); ++c)
            interleaved[i * audio.size() + c] = audio[c][i];
    // Has libsndfile clip float samples beyond full scale when converting to integer PCM instead
    // of letting them overflow.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    sf_close(file);
}

WavContents readAudio(const fs::path& path)
{
    WavContents contents;
    // sf_open fills contents.info with the file's frames, channels, rate and format; if it fails,
    // audio stays empty.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &contents.info);
    if (file == nullptr)
        return contents;
    std::vector<float> interleaved(static_cast<size_t>(contents.info.frames * contents.info.channels));
    sf_readf_float(file, interleaved.data(), contents.info.frames);
    sf_close(file);
    // Deinterleaves into one vector per channel: sample c of frame i sits at i * channels + c.
    contents.audio.assign(contents.info.channels, std::vector<float>(contents.info.frames));
    for (sf_count_t i = 0; i < contents.info.frames; ++i)
        for (int c = 0; c < contents.info.channels; ++c)
            contents.audio[c][i] = interleaved[i * contents.info.channels + c];
    return contents;
}

bool isFloatFormat(int format)
{
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

void writeRaw(const fs::path& path, const RawWav& wav)
{
    // A copy, since sf_open writes the opened file's details back into the SF_INFO it is given.
    SF_INFO info = wav.info;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    for (const auto& [kind, text] : wav.tags)
        EXPECT_EQ(sf_set_string(file, kind, text.c_str()), 0) << kind;
    // Samples are interleaved, so 10 samples over 2 channels make 5 frames; a trailing partial
    // frame is not written.
    const sf_count_t frames = static_cast<sf_count_t>(wav.samples.size()) / info.channels;
    // Float and double files take the doubles directly; integer PCM goes through 32-bit ints, the
    // form readRaw reads back, so values round-trip.
    if (isFloatFormat(info.format))
        EXPECT_EQ(sf_writef_double(file, wav.samples.data(), frames), frames);
    else
    {
        // Each double converts to int by truncation; rawNoise produces whole values, which convert
        // exactly.
        const std::vector<int> ints(wav.samples.begin(), wav.samples.end());
        EXPECT_EQ(sf_writef_int(file, ints.data(), frames), frames);
    }
    sf_close(file);
}

RawWav readRaw(const fs::path& path)
{
    RawWav wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr)
        return wav;
    const auto count = static_cast<size_t>(wav.info.frames * wav.info.channels);
    if (isFloatFormat(wav.info.format))
    {
        wav.samples.resize(count);
        sf_readf_double(file, wav.samples.data(), wav.info.frames);
    }
    else
    {
        std::vector<int> ints(count);
        // Integer PCM comes back as 32-bit ints with the sample in the top bits, then widens to
        // double without loss.
        sf_readf_int(file, ints.data(), wav.info.frames);
        wav.samples.assign(ints.begin(), ints.end());
    }
    // Asks for every string id libsndfile defines; only ids the file holds are stored, so a round
    // trip of kTags compares map to map.
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file, kind))
            wav.tags[kind] = text;
    sf_close(file);
    return wav;
}

const std::map<int, std::string> kTags{{SF_STR_TITLE, "Take 3"},
                                       {SF_STR_COPYRIGHT, "(c) 2024 Someone"},
                                       {SF_STR_SOFTWARE, "Recorder 2"},
                                       {SF_STR_ARTIST, "Someone"},
                                       {SF_STR_COMMENT, "rough mix, für später"},
                                       {SF_STR_DATE, "2024-05-01"},
                                       {SF_STR_ALBUM, "Sessions"},
                                       {SF_STR_TRACKNUMBER, "7"},
                                       {SF_STR_GENRE, "Speech"}};

// count must be at least 2, since the first two samples are overwritten with the extremes.
std::vector<double> rawNoise(int format, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<double> samples(count);
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_FLOAT:
    {
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (auto& s : samples)
            s = sample(random);
        samples[0] = -1.0;
        samples[1] = 1.5; // floats keep what lies beyond full scale
        break;
    }
    case SF_FORMAT_DOUBLE:
    {
        std::uniform_real_distribution<double> sample(-1.0, 1.0);
        for (auto& s : samples)
            s = sample(random);
        samples[0] = -1.0;
        // Just below 1.0, matching the half-open range the distribution draws from.
        samples[1] = 1.0 - 1e-12;
        break;
    }
    default:
    {
        // Bit depth of the integer subtype; PCM_32 and any subtype not listed count as 32 bits.
        const int bits = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8   ? 8
                         : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 16
                         : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 24
                                                                            : 32;
        // Two's-complement range of that depth: for 16 bits, low is -32768 and high 32767.
        const int64_t low = -(int64_t{1} << (bits - 1)), high = -low - 1;
        std::uniform_int_distribution<int64_t> step(low, high);
        // Each step moves to the top of a 32-bit int: 16-bit steps scale by 65536, so high becomes
        // 2147418112 and low -2147483648.
        for (auto& s : samples)
            s = static_cast<double>(step(random) * (int64_t{1} << (32 - bits)));
        samples[0] = static_cast<double>(low * (int64_t{1} << (32 - bits)));
        samples[1] = static_cast<double>(high * (int64_t{1} << (32 - bits)));
    }
    }
    return samples;
}

double throughFloat(int format, double sample)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_32:
    {
        const double scale = 2147483648.0;
        // The round trip through float keeps only float's 24-bit mantissa, where 32-bit PCM loses
        // precision.
        const double read = static_cast<float>(sample / scale);
        // Back to integer steps, capped at the top value: 2147483647 / 2^31 rounds in float to
        // exactly 1.0, which scales to 2147483648, and the min brings it back to 2147483647.
        return std::min(std::nearbyint(read * scale), scale - 1.0);
    }
    case SF_FORMAT_DOUBLE:
        // Doubles keep only float precision; every other format passes unchanged.
        return static_cast<float>(sample);
    default:
        return sample;
    }
}

uint32_t fieldAt(const std::string& bytes, size_t at, size_t width)
{
    // The byte order is taken from the file's first four bytes on every call: RIFX means every
    // field is big-endian.
    const bool big = bytes.compare(0, 4, "RIFX") == 0;
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << 8 * (big ? width - 1 - i : i);
    return value;
}

std::string fieldOf(uint64_t value, int width, bool big)
{
    std::string field;
    for (int i = 0; i < width; ++i)
        field += static_cast<char>(value >> 8 * (big ? width - 1 - i : i) & 0xFF);
    return field;
}

size_t dataChunkAt(const std::string& bytes)
{
    size_t at = 12;
    while (bytes.compare(at, 4, "data") != 0)
    {
        const uint32_t size = fieldAt(bytes, at + 4);
        // Skips the 8-byte chunk header, the body and one pad byte after an odd size: a chunk of
        // size 27 moves 36 bytes.
        at += 8 + size + (size & 1);
        EXPECT_LT(at + 8, bytes.size());
    }
    return at;
}

std::string fmtBody(uint16_t tag, int channels, int bits, const std::string& more, bool big)
{
    // Block size is bytes per frame: 2 channels of 24 bits give 6, and 288000 bytes a second at 48
    // kHz.
    const int rate = 48000, frameBytes = channels * bits / 8;
    return fieldOf(tag, 2, big) + fieldOf(channels, 2, big) + fieldOf(rate, 4, big) +
           fieldOf(rate * frameBytes, 4, big) + fieldOf(frameBytes, 2, big) + fieldOf(bits, 2, big) + more;
}

std::string chunk(const std::string& id, const std::string& body, bool big)
{
    // The pad byte follows the body but is not counted in the size field.
    return unpaddedChunk(id, body, big) + (body.size() % 2 == 1 ? std::string(1, '\0') : "");
}

std::string unpaddedChunk(const std::string& id, const std::string& body, bool big)
{
    return id + fieldOf(body.size(), 4, big) + body;
}

std::string riffOf(const std::string& chunks, bool big)
{
    // The four dots hold the RIFF size's place; withRiffSize is given the finished file, so the
    // size can take in every chunk.
    return withRiffSize(std::string(big ? "RIFX" : "RIFF") + "....WAVE" + chunks);
}

std::ostream& operator<<(std::ostream& out, const FileChunk& chunk)
{
    out << "'" << chunk.id << "' of " << chunk.body.size() << " bytes";
    // Bodies up to 64 bytes are printed in full, so small chunks can be compared in messages
    // without flooding them.
    if (chunk.body.size() <= 64)
        out << ": " << ::testing::PrintToString(chunk.body);
    return out;
}

std::vector<FileChunk> walkWav(const std::string& bytes, const std::string& what)
{
    std::vector<FileChunk> chunks;
    const bool riff = bytes.compare(0, 4, "RIFF") == 0, rifx = bytes.compare(0, 4, "RIFX") == 0;
    if (bytes.size() < 12 || !(riff || rifx) || bytes.compare(8, 4, "WAVE") != 0)
    {
        ADD_FAILURE() << what << ": not a RIFF or RIFX WAVE file";
        return chunks;
    }
    // The RIFF size counts all bytes after its own 8-byte header, so a 100-byte file must say 92.
    EXPECT_EQ(fieldAt(bytes, 4), bytes.size() - 8) << what << ": the RIFF size";
    size_t at = 12;
    while (at < bytes.size())
    {
        if (at + 8 > bytes.size())
        {
            ADD_FAILURE() << what << ": " << bytes.size() - at << " bytes after the last chunk";
            break;
        }
        const std::string id = bytes.substr(at, 4);
        const uint64_t size = fieldAt(bytes, at + 4);
        // The right side cannot underflow, as the check above ensured at + 8 <= bytes.size().
        if (size > bytes.size() - at - 8)
        {
            ADD_FAILURE() << what << ": its '" << id << "' chunk at " << at << " claims " << size
                          << " bytes, the file holds " << bytes.size() - at - 8;
            break;
        }
        chunks.push_back({id, bytes.substr(at + 8, size)});
        at += 8 + size;
        if (size % 2 == 1)
        {
            EXPECT_LT(at, bytes.size()) << what << ": the '" << id << "' chunk's pad byte is missing";
            if (at < bytes.size())
            {
                EXPECT_EQ(bytes[at], '\0') << what << ": the '" << id << "' chunk's pad byte";
            }
            // Steps over the pad position even when it is missing, so the loop ends instead of
            // reading past the file.
            ++at;
        }
    }
    return chunks;
}

std::string asStreamed(std::string bytes)
{
    // Both size fields become 0xFFFFFFFF. Changing the RIFF size at offset 4 first does not
    // disturb dataChunkAt, which starts at offset 12.
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(dataChunkAt(bytes) + 4, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

std::string asRifxExtensible(const std::string& bytes)
{
    // The fmt chunk must come first, at offset 12, so its fields sit at fixed offsets: size at 16,
    // tag at 20, channels at 22 and bits at 34.
    EXPECT_EQ(bytes.compare(0, 4, "RIFX"), 0);
    EXPECT_EQ(bytes.compare(12, 4, "fmt "), 0);
    const uint32_t size = fieldAt(bytes, 16);
    const uint32_t tag = fieldAt(bytes, 20, 2), channels = fieldAt(bytes, 22, 2),
                   bits = fieldAt(bytes, 34, 2);
    // The tag, then channels, rate, bytes a second, block and bits as they were;
    // valid bits, the speakers, and the encoding's GUID (its tag first).
    const std::string fmt = fieldOf(0xFFFE, 2, true) + bytes.substr(22, 14) + fieldOf(22, 2, true) +
                            fieldOf(bits, 2, true) + fieldOf(channels == 1 ? 0x4 : 0x3, 4, true) +
                            fieldOf(tag, 4, true) + fieldOf(0, 2, true) + fieldOf(0x10, 2, true) +
                            std::string("\x80\0\0\xAA\0\x38\x9B\x71", 8);
    // The new body is 40 bytes: 16 basic ones, then the extension size 22, which counts the 2
    // valid-bit, 4 speaker and 16 GUID bytes after it. The old fmt chunk and its pad byte are
    // dropped, and every later chunk is kept.
    return withRiffSize(bytes.substr(0, 12) + chunk("fmt ", fmt, true) +
                        bytes.substr(20 + size + (size & 1)));
}
