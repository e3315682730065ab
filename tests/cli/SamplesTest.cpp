// corvale-host render on samples that cannot go through as they stand: NaN,
// infinities and 64-bit samples beyond the 32-bit float range in the input,
// what the plug-in gives back for them, and bytes that end a data chunk in
// part of a frame. Each is counted or refused with a line of the tool's own.

#include "CommandLineFixture.h"

#include "PluginInstance.h"
#include "WavFile.h"

#include <fcntl.h>

#include <cmath>
#include <limits>

using namespace corvale::host;

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// "corvale-host render: N WHAT\n", WHAT in the singular for 1.
std::string countLine(int64_t count, const std::string& one, const std::string& many)
{
    return "corvale-host render: " + std::to_string(count) + " " + (count == 1 ? one : many) + "\n";
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// What the host's instance gives for planar `input` in blocks of `block`.
Audio renderedByInstance(const Audio& input, int rate, int block, const Settings& settings)
{
    const int channels = static_cast<int>(input.size());
    const int frames = static_cast<int>(input[0].size());
    Audio output(channels, std::vector<float>(frames));
    Host host;
    HostSession session(host, kPlugin);
    EXPECT_EQ(session.startup(), 0);
    EXPECT_EQ(session.registerPlugin(), 0);
    PluginInstance instance(session, channels, static_cast<float>(rate));
    EXPECT_EQ(instance.initialize(), 0);
    for (const auto& [id, text] : settings)
        EXPECT_EQ(instance.setFromText(id, text), 0) << id;
    for (int start = 0; start < frames; start += block)
    {
        const float* in[2] = {input[0].data() + start, input[channels - 1].data() + start};
        float* out[2] = {output[0].data() + start, output[channels - 1].data() + start};
        instance.process(in, out, std::min(block, frames - start));
    }
    return output;
}
} // namespace

// A bad sample in the input (NaN, an infinity, a 64-bit value no float
// holds, or a finite one so large that the filters overflow on it) makes the
// plug-in give back NaN or infinities for the rest of its block in its
// channel. Each such sample is written as 0 and counted in a line about the
// output; the input's NaN and infinities are counted as before, and values
// beyond the float range on their own. The file is otherwise what the
// host's instance gives.
TEST_F(CommandLine, NonFiniteOutputSamplesAreWrittenAsZeroAndCounted)
{
    struct Bad
    {
        int frame, channel;
        double value;
    };
    const Settings settings{{"lowClean", "100"}, {"midClean", "60"}, {"mix", "50"}};
    const std::string nonFinite = "NaN or infinite";
    const std::string beyond = "beyond the 32-bit float range and";
    const struct
    {
        const char* what;
        int format, channels, block, frames;
        std::vector<Bad> bad;
        bool restOfBlock; // NaN or an infinity: all its block after it is spoilt
        int64_t inputNonFinite, inputBeyond;
    } cases[] = {
        {"32-bit float, NaN inside a block of 4096",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         4096,
         6000,
         {{1000, 0, kNaN}},
         true,
         1,
         0},
        {"32-bit float, infinity at the file's first sample",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         512,
         3000,
         {{0, 0, kInf}},
         true,
         1,
         0},
        {"32-bit float, -infinity at a block's last sample, right channel",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         512,
         3000,
         {{1023, 1, -kInf}},
         true,
         1,
         0},
        {"32-bit float, NaN and infinities in both channels of a block and at the file's last sample",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         512,
         3000,
         {{1000, 0, kNaN}, {1000, 1, kInf}, {2999, 1, -kInf}},
         true,
         3,
         0},
        {"32-bit float, NaN at a block's first sample, right channel",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         2,
         512,
         3000,
         {{512, 1, kNaN}},
         true,
         1,
         0},
        {"32-bit float, NaN at the file's last sample, in a short block",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1,
         512,
         3000,
         {{2999, 0, kNaN}},
         true,
         1,
         0},
        {"32-bit float, NaN and infinity in one block, and NaN in the next",
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
         2,
         256,
         3000,
         {{100, 0, kNaN}, {200, 0, kInf}, {300, 0, kNaN}},
         true,
         3,
         0},
        {"32-bit float RIFX, NaN inside a block",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG,
         1,
         512,
         3000,
         {{700, 0, kNaN}},
         true,
         1,
         0},
        {"32-bit float, a finite 3e38 inside a block",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         1,
         4096,
         6000,
         {{1000, 0, 3e38}},
         false,
         0,
         0},
        {"64-bit float extensible, NaN at the file's first sample",
         SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE,
         1,
         512,
         3000,
         {{0, 0, kNaN}},
         true,
         1,
         0},
        {"64-bit float, 1e39, beyond the float range",
         SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE,
         2,
         512,
         3000,
         {{1500, 1, 1e39}},
         true,
         0,
         1},
        {"64-bit float, -1e300 and 1e39 beyond the float range, NaN and infinity",
         SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
         2,
         512,
         3000,
         {{10, 0, -1e300}, {600, 0, 1e39}, {2000, 1, kNaN}, {2100, 1, kInf}},
         true,
         2,
         2},
        {"64-bit float, the largest float, within the range",
         SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
         1,
         512,
         3000,
         {{300, 0, std::numeric_limits<float>::max()}},
         false,
         0,
         0},
    };
    for (const auto& c : cases)
    {
        RawWav input;
        input.info.format = c.format;
        input.info.channels = c.channels;
        input.info.samplerate = 48000;
        input.samples = rawNoise(c.format, static_cast<size_t>(c.frames * c.channels), 9);
        for (const Bad& bad : c.bad)
            input.samples[static_cast<size_t>(bad.frame * c.channels + bad.channel)] = bad.value;
        writeRaw(path("in.wav"), input);
        std::vector<std::string> args{"render",        kPlugin,   path("in.wav"),
                                      path("out.wav"), "--block", std::to_string(c.block)};
        for (const auto& [id, text] : settings)
            args.insert(args.end(), {"--set", id + "=" + text});
        const Result result = run(args);
        ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;

        // The samples as the tool reads them (a value beyond the float range
        // as an infinity), through the host's instance.
        Audio planar(c.channels, std::vector<float>(c.frames));
        for (int i = 0; i < c.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                planar[ch][i] = static_cast<float>(input.samples[static_cast<size_t>(i * c.channels + ch)]);
        Audio expected = renderedByInstance(planar, 48000, c.block, settings);
        int64_t spoilt = 0;
        for (auto& channel : expected)
            for (float& sample : channel)
                if (!std::isfinite(sample))
                {
                    sample = 0.0f;
                    ++spoilt;
                }
        ASSERT_GT(spoilt, 0) << c.what;
        if (c.restOfBlock)
        {
            // Each channel's block from its first bad sample on.
            std::map<std::pair<int, int>, int> firstBad; // by channel and block
            for (const Bad& bad : c.bad)
            {
                const auto key = std::make_pair(bad.channel, bad.frame / c.block);
                firstBad.emplace(key, bad.frame);
                firstBad[key] = std::min(firstBad[key], bad.frame);
            }
            int64_t rest = 0;
            for (const auto& [key, frame] : firstBad)
                rest += std::min((key.second + 1) * c.block, c.frames) - frame;
            EXPECT_EQ(spoilt, rest) << c.what;
        }

        std::string lines =
            countLine(spoilt, "sample of the output was " + nonFinite + " and was written as 0",
                      "samples of the output were " + nonFinite + " and were written as 0");
        if (c.inputNonFinite > 0)
            lines += countLine(c.inputNonFinite, "sample of the input was " + nonFinite,
                               "samples of the input were " + nonFinite);
        if (c.inputBeyond > 0)
            lines += countLine(c.inputBeyond, "sample of the input was " + beyond + " was read as infinite",
                               "samples of the input were " + beyond + " were read as infinite");
        EXPECT_EQ(result.err, lines) << c.what;

        const RawWav rendered = readRaw(path("out.wav"));
        EXPECT_EQ(rendered.info.format, c.format) << c.what;
        ASSERT_EQ(rendered.samples.size(), input.samples.size()) << c.what;
        size_t differing = 0;
        for (int i = 0; i < c.frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                differing += rendered.samples[static_cast<size_t>(i * c.channels + ch)] ==
                                     static_cast<double>(expected[ch][i])
                                 ? 0
                                 : 1;
        EXPECT_EQ(differing, 0u) << c.what;
    }
}

// The writer on its own, as no input the tool reads makes the plug-in give a
// PCM output a bad sample: NaN and infinities are written as 0 in every
// format and counted as such, not as clipped; finite samples beyond full
// scale are clipped in PCM and kept in floats.
TEST_F(CommandLine, TheWavWriterWritesNonFiniteSamplesAsZero)
{
    const std::vector<float> samples{
        0.25f, static_cast<float>(kNaN), static_cast<float>(kInf), static_cast<float>(-kInf), 2.0f, -2.0f,
        3e38f};
    const struct
    {
        WavSampleFormat format;
        int bits; // 0 for floats
    } kinds[] = {{WavSampleFormat::Pcm8, 8},   {WavSampleFormat::Pcm16, 16},  {WavSampleFormat::Pcm24, 24},
                 {WavSampleFormat::Pcm32, 32}, {WavSampleFormat::Float32, 0}, {WavSampleFormat::Float64, 0}};
    for (const auto& kind : kinds)
    {
        const std::string what = wavSampleFormatText(kind.format);
        WavInfo info;
        info.channels = 1;
        info.sampleRate = 48000;
        info.format = kind.format;
        int64_t clipped = 0, nonFinite = 0;
        {
            WavWriter writer(::open(path("out.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                             path("out.wav"), info);
            const float* channels[] = {samples.data()};
            writer.write(channels, static_cast<int32_t>(samples.size()));
            writer.close();
            clipped = writer.clippedSamples();
            nonFinite = writer.nonFiniteSamples();
        }
        EXPECT_EQ(nonFinite, 3) << what;
        const RawWav written = readRaw(path("out.wav"));
        if (kind.bits == 0)
        {
            EXPECT_EQ(clipped, 0) << what;
            EXPECT_EQ(written.samples, (std::vector<double>{0.25, 0.0, 0.0, 0.0, 2.0, -2.0, double{3e38f}}))
                << what;
        }
        else
        {
            // libsndfile's 32-bit integers, the sample in the top bits.
            const double top = 2147483648.0 - std::ldexp(1.0, 32 - kind.bits);
            EXPECT_EQ(clipped, 3) << what;
            EXPECT_EQ(written.samples,
                      (std::vector<double>{536870912.0, 0.0, 0.0, 0.0, top, -2147483648.0, top}))
                << what;
        }
    }
}

// libsndfile reads the whole frames of a data chunk that ends in part of a
// frame; the tool says how many bytes were left out, whether the chunk's
// size is given (with a chunk after it), "unknown" or 0 with the audio
// reaching to the end of the file.
TEST_F(CommandLine, BytesOfAPartialFrameAreLeftOutAndCounted)
{
    const struct
    {
        int format, channels;
        size_t extra; // bytes after the whole frames
    } kinds[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 3},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 1},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 2},
        {SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 7},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 1},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32 | SF_ENDIAN_BIG, 2, 5},
    };
    enum class DataSize
    {
        Given,
        Unknown,
        Zero
    };
    const struct
    {
        const char* what;
        DataSize size;
    } layouts[] = {{"size given, a chunk after it", DataSize::Given},
                   {"size unknown", DataSize::Unknown},
                   {"size 0, audio to the end", DataSize::Zero}};
    uint32_t seed = 20;
    for (const auto& kind : kinds)
        for (const auto& layout : layouts)
        {
            const std::string what = std::string(layout.what) + ", format " + std::to_string(kind.format) +
                                     ", " + std::to_string(kind.channels) + " channels, " +
                                     std::to_string(kind.extra) + " bytes over";
            RawWav input;
            input.info.format = kind.format;
            input.info.channels = kind.channels;
            input.info.samplerate = 44100;
            input.samples = rawNoise(kind.format, static_cast<size_t>(1001 * kind.channels), ++seed);
            writeRaw(path("in.wav"), input);
            std::string bytes = readText(path("in.wav"));
            const bool big = bytes.compare(0, 4, "RIFX") == 0;
            const size_t dataAt = dataChunkAt(bytes);
            const uint32_t audioBytes = fieldAt(bytes, dataAt + 4);
            ASSERT_EQ(dataAt + 8 + audioBytes + audioBytes % 2, bytes.size())
                << what << ": the data chunk comes last";
            bytes.resize(dataAt + 8 + audioBytes); // without its pad byte
            bytes.append(kind.extra, '\x55');
            if (layout.size == DataSize::Unknown)
                bytes = asStreamed(bytes);
            else
            {
                bytes.replace(dataAt + 4, 4,
                              fieldOf(layout.size == DataSize::Zero ? 0 : audioBytes + kind.extra, 4, big));
                if (layout.size == DataSize::Given)
                {
                    if (bytes.size() % 2 == 1)
                        bytes += '\0';
                    bytes += chunk("LIST", "INFO" + chunk("INAM", std::string("Take 3\0\0", 8), big), big);
                }
                bytes = withRiffSize(bytes);
            }
            writeText(path("in.wav"), bytes);

            const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
            ASSERT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_EQ(
                result.err,
                kind.extra == 0
                    ? ""
                    : countLine(static_cast<int64_t>(kind.extra),
                                "byte at the end of the input's data chunk (part of a frame) was left out",
                                "bytes at the end of the input's data chunk (part of a frame) were left out"))
                << what;
            const RawWav rendered = readRaw(path("out.wav"));
            EXPECT_EQ(rendered.info.frames, 1001) << what;
            std::vector<double> expected = input.samples;
            for (double& sample : expected)
                sample = throughFloat(kind.format, sample);
            EXPECT_EQ(rendered.samples, expected) << what;
            if (layout.size == DataSize::Given)
            {
                EXPECT_EQ(rendered.tags, (std::map<int, std::string>{{SF_STR_TITLE, "Take 3"}})) << what;
            }
        }
}
