#pragma once
// Samples the cuts cannot carry in their state, put into the left channel of
// otherwise ordinary audio, and the settings they are tried with: shared by
// the processor's tests and those of the loaded plug-in. The audio goes in
// blocks of badBlockLength; every case's bad samples lie in the block from
// 512 to 1023, so the damage has to end at frame 1024.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace corvale::test
{

constexpr int32_t badBlockLength = 512;
constexpr int32_t badFrames = 4096;
constexpr int32_t firstFrameAfterBadBlock = 1024;

struct BadSamples
{
    const char* name;
    int32_t first; // frame of the first bad sample
    std::vector<float> values;
};

inline std::vector<BadSamples> badSampleCases()
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // 3e38 times a coefficient near 2 is beyond the float range.
    constexpr float huge = 3e38f;
    return {
        {"NaN", 1000, {nan}},
        {"+Inf", 1000, {inf}},
        {"-Inf", 1000, {-inf}},
        {"a burst of +-3e38", 1000, {huge, -huge, huge, -huge, huge, -huge, huge, -huge}},
        // The output at that sample is finite; the state it leaves is not.
        {"3e38 as the block's last sample", 1023, {huge}},
        {"NaN as the block's first sample", 512, {nan}},
    };
}

// Parameter values as plain texts by id, with a name for messages.
struct BadSampleSettings
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> texts;
};

inline std::vector<BadSampleSettings> badSampleSettings()
{
    return {
        {"default", {}},
        {"Mix 0", {{"mix", "0"}}},
        {"Low Clean 100", {{"lowClean", "100"}}},
        {"High Clean 100 and Mix 0", {{"highClean", "100"}, {"mix", "0"}}},
    };
}

// One vector of samples per channel.
using BadSampleAudio = std::vector<std::vector<float>>;

inline BadSampleAudio withBadSamples(BadSampleAudio audio, const BadSamples& bad)
{
    std::copy(bad.values.begin(), bad.values.end(), audio.at(0).begin() + bad.first);
    return audio;
}

// The first sample at which `output`, the audio rendered with the bad samples
// in its left channel, is damaged beyond the block that held them; empty when
// there is none. Before the bad samples, and in the other channel, it has to
// be `clean`, the audio rendered without them; from the next block on, the
// left channel has to be `fresh`, the rest of the audio rendered from there
// by cuts that start from silence, as a reset leaves them.
inline std::string damageBeyondTheBadBlock(const BadSampleAudio& output, const BadSampleAudio& clean,
                                           const BadSampleAudio& fresh, const BadSamples& bad)
{
    const auto at = [](std::size_t channel, int32_t frame, float value)
    {
        return "channel " + std::to_string(channel) + " frame " + std::to_string(frame) + " is " +
               std::to_string(value);
    };
    for (std::size_t c = 0; c < output.size(); ++c)
        for (int32_t n = 0; n < static_cast<int32_t>(output[c].size()); ++n)
        {
            const float y = output[c][static_cast<std::size_t>(n)];
            if (c > 0 || n < bad.first)
            {
                if (y != clean[c][static_cast<std::size_t>(n)])
                    return at(c, n, y) + ", not as without the bad samples";
            }
            else if (n >= firstFrameAfterBadBlock &&
                     y != fresh[c][static_cast<std::size_t>(n - firstFrameAfterBadBlock)])
                return at(c, n, y) + ", not as from cuts started from silence";
        }
    return {};
}

} // namespace corvale::test
