// corvale-host render's audio: it gives what the host stand-in's instance
// gives, every uncompressed WAV kind comes out as it went in, in every
// header and byte order, and PCM output over full scale is clipped and said
// to be.

#include "CommandLineFixture.h"

#include "PluginInstance.h"

#include <algorithm>

using namespace corvale::host;

TEST_F(CommandLine, RenderGivesWhatTheHostsInstanceGives)
{
    // With 3000 frames in blocks of 256, eleven blocks cover 2816 frames and the twelfth carries
    // the remaining 184.
    const int channels = 2, frames = 3000, block = 256; // the last block is short
    const Audio input = noise(channels, frames, 11);
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // The command line is given the parameter as "Low Clean" and the instance below as "lowClean",
    // so the two outputs only match if both names reach the same parameter.
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "Low Clean=100",
                               "--set", "mix=70", "--block", std::to_string(block)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const WavContents rendered = readAudio(path("out.wav"));
    EXPECT_EQ(rendered.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(rendered.info.samplerate, 48000);

    // The expected output comes from driving a plugin instance directly, with the same settings,
    // rate and block sizes the render was asked for.
    Host host;
    Audio expected(channels, std::vector<float>(frames));
    {
        HostSession session(host, kPlugin);
        ASSERT_EQ(session.startup(), 0);
        ASSERT_EQ(session.registerPlugin(), 0);
        PluginInstance instance(session, channels, 48000.0f);
        ASSERT_EQ(instance.initialize(), 0);
        ASSERT_EQ(instance.setFromText("lowClean", "100"), 0);
        ASSERT_EQ(instance.setFromText("mix", "70"), 0);
        // std::min trims the last call to 184 frames, so the instance sees the same block
        // boundaries as the render.
        for (int start = 0; start < frames; start += block)
        {
            const float* in[2] = {input[0].data() + start, input[1].data() + start};
            float* out[2] = {expected[0].data() + start, expected[1].data() + start};
            instance.process(in, out, std::min(block, frames - start));
        }
    }
    // Without this check, settings that left the audio unchanged would let the comparison pass
    // with no processing at all.
    ASSERT_NE(expected, input) << "the settings change the audio";
    // Both sides stay in 32-bit float, so the match is required to be exact, sample for sample.
    EXPECT_EQ(rendered.audio, expected);
}

// Bypassed, every kind gives its samples back; rendered with settings, the
// same samples in every header and byte order give the same samples.
TEST_F(CommandLine, EveryUncompressedKindComesOutAsItWentIn)
{
    // Covers every uncompressed subtype, from 8-bit unsigned PCM to 64-bit float.
    const struct
    {
        const char* what;
        int subtype;
    } kinds[] = {
        {"8-bit PCM", SF_FORMAT_PCM_U8},   {"16-bit PCM", SF_FORMAT_PCM_16},
        {"24-bit PCM", SF_FORMAT_PCM_24},  {"32-bit PCM", SF_FORMAT_PCM_32},
        {"32-bit float", SF_FORMAT_FLOAT}, {"64-bit float", SF_FORMAT_DOUBLE},
    };
    const struct
    {
        const char* what;
        int format;          // as libsndfile reads the input
        bool madeExtensible; // written as RIFX, then its header made extensible
        int rendered;        // as it reads the output
    } containers[] = {
        {"", SF_FORMAT_WAV, false, SF_FORMAT_WAV},
        {", extensible", SF_FORMAT_WAVEX, false, SF_FORMAT_WAVEX},
        {", RIFX", SF_FORMAT_WAV | SF_ENDIAN_BIG, false, SF_FORMAT_WAV | SF_ENDIAN_BIG},
        // libsndfile writes no extensible RIFX: it comes out plain.
        {", RIFX extensible", SF_FORMAT_WAVEX | SF_ENDIAN_BIG, true, SF_FORMAT_WAV | SF_ENDIAN_BIG},
    };
    // The seed advances once per kind, channel count and rate, so each combination gets its own
    // noise, shared across all four containers.
    uint32_t seed = 0;
    for (const auto& kind : kinds)
        for (const int channels : {1, 2})
            for (const int rate : {44100, 96000})
            {
                // 1500 frames, interleaved, so a stereo file holds 3000 samples.
                const std::vector<double> samples = rawNoise(kind.subtype, 1500 * channels, ++seed);
                std::vector<double> wetSamples; // the first container's, for the others
                for (const auto& container : containers)
                {
                    const std::string what = std::string(kind.what) + container.what + ", " +
                                             std::to_string(channels) + " channels, " + std::to_string(rate) +
                                             " Hz";
                    RawWav input;
                    // An extensible RIFX input is first written as plain RIFX, because its header
                    // is rewritten into the extensible form afterwards.
                    input.info.format =
                        (container.madeExtensible ? SF_FORMAT_WAV | SF_ENDIAN_BIG : container.format) |
                        kind.subtype;
                    input.info.channels = channels;
                    input.info.samplerate = rate;
                    input.samples = samples;
                    input.tags = kTags;
                    writeRaw(path("in.wav"), input);
                    if (container.madeExtensible)
                        writeText(path("in.wav"), asRifxExtensible(readText(path("in.wav"))));
                    // Reading the file back makes the expectations rest on what libsndfile
                    // actually decodes, not on what was handed to it.
                    input = readRaw(path("in.wav"));
                    // For the patched file, this confirms that the rewritten header is read as
                    // big-endian WAVEX.
                    ASSERT_EQ(input.info.format, container.format | kind.subtype) << what;
                    ASSERT_EQ(input.tags.size(), kTags.size()) << what;
                    ASSERT_EQ(input.samples, samples) << what;

                    Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--bypass"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    EXPECT_EQ(result.err, "") << what;
                    const RawWav rendered = readRaw(path("out.wav"));
                    EXPECT_EQ(rendered.info.format, container.rendered | kind.subtype) << what;
                    EXPECT_EQ(rendered.info.samplerate, rate) << what;
                    EXPECT_EQ(rendered.info.channels, channels) << what;
                    EXPECT_EQ(rendered.info.frames, input.info.frames) << what;
                    EXPECT_EQ(rendered.tags, input.tags) << what;
                    // The render works in floats, so each expected sample is passed through
                    // throughFloat for the input's format.
                    std::vector<double> expected = input.samples;
                    for (auto& sample : expected)
                        sample = throughFloat(input.info.format, sample);
                    // 8-, 16- and 24-bit PCM fit exactly in a float's 24-bit significand and
                    // survive unchanged; 32-bit PCM and doubles do not, and this check proves the
                    // rounding path is really exercised.
                    if (kind.subtype == SF_FORMAT_PCM_32 || kind.subtype == SF_FORMAT_DOUBLE)
                    {
                        EXPECT_NE(expected, input.samples)
                            << what << ": the noise has finer steps than floats";
                    }
                    EXPECT_EQ(rendered.samples, expected) << what;

                    // A mix of 40 gives a different wet signal from the first test's 70.
                    result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set",
                                  "Low Clean=100", "--set", "mix=40"});
                    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
                    const RawWav wet = readRaw(path("out.wav"));
                    EXPECT_EQ(wet.info.format, container.rendered | kind.subtype) << what;
                    // Only the first container, plain WAV, sets the reference; every later
                    // container must reproduce it exactly.
                    if (wetSamples.empty())
                    {
                        wetSamples = wet.samples;
                        EXPECT_NE(wetSamples, expected) << what << ": the settings change the audio";
                    }
                    EXPECT_EQ(wet.samples, wetSamples) << what;
                }
            }
}

TEST_F(CommandLine, PcmOutputIsClippedAndSaysSo)
{
    // With every band at 100 and no wet signal, the make-up gain (0.45 dB)
    // lifts a full-scale signal over full scale.
    Audio input(1, std::vector<float>(4800, 1.0f - 1.0f / 32768.0f));
    // The input holds 32767/32768 in every sample, the largest 16-bit value. A gain of 0.45 dB is
    // about ×1.053, which takes it to roughly 1.053, over full scale.
    writeAudio(path("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const Result result = run({"render", kPlugin, path("in.wav"), path("out.wav"), "--set", "lowClean=100",
                               "--set", "midClean=100", "--set", "highClean=100", "--set", "mix=0"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Clipping is reported on the error stream, but the render still exits with status 0.
    EXPECT_NE(result.err.find("samples clipped to the range of 16-bit PCM"), std::string::npos) << result.err;
    const WavContents rendered = readAudio(path("out.wav"));
    ASSERT_EQ(rendered.audio.size(), 1u);
    // The peak lands exactly on the largest 16-bit value, which shows the over-range samples were
    // clipped to the top of the range.
    EXPECT_EQ(*std::max_element(rendered.audio[0].begin(), rendered.audio[0].end()), 32767.0f / 32768.0f);
}
