// Samples the cuts cannot carry, through the loaded plug-in: the damage ends
// with the block that held them, and the session goes on without the host
// preparing the plug-in again.

#include "PluginFixture.h"

#include "tests/processor/BadSamples.h"

using corvale::test::badBlockLength;
using corvale::test::badFrames;
using corvale::test::badSampleCases;
using corvale::test::badSampleSettings;
using corvale::test::Block;
using corvale::test::blocksOf;
using corvale::test::damageBeyondTheBadBlock;
using corvale::test::firstFrameAfterBadBlock;
using corvale::test::noise;
using corvale::test::renderDirect;
using corvale::test::renderHosted;
using corvale::test::Signal;
using corvale::test::withBadSamples;

class BadSamples : public PluginFixture
{
};

TEST_F(BadSamples, DamageEndsWithTheBlockThatHeldThem)
{
    constexpr double rate = 48000.0;
    for (const int32_t channels : {1, 2})
    {
        const Signal input = noise(channels, badFrames, 9);
        Signal rest = input;
        for (auto& channel : rest)
            channel.erase(channel.begin(), channel.begin() + firstFrameAfterBadBlock);

        for (const auto& settings : badSampleSettings())
        {
            // The processor called directly gives what the plug-in gives for
            // ordinary audio (Audio.* above).
            const auto blocksFor = [&settings](int32_t frames)
            {
                auto blocks = blocksOf(
                    std::vector<int32_t>(static_cast<size_t>(frames / badBlockLength), badBlockLength));
                blocks.front().texts = settings.texts;
                return blocks;
            };
            const Signal clean = renderDirect(rate, input, blocksFor(badFrames));
            const Signal fresh = renderDirect(rate, rest, blocksFor(badFrames - firstFrameAfterBadBlock));

            for (const auto& bad : badSampleCases())
            {
                SCOPED_TRACE(std::string(bad.name) + ", " + settings.name + ", " + std::to_string(channels) +
                             " channels");
                auto instance = newInstance(channels, rate);
                ASSERT_TRUE(instance);
                int32_t result = -1;
                const Signal hosted =
                    renderHosted(*instance, withBadSamples(input, bad), blocksFor(badFrames), &result);
                ASSERT_EQ(result, 0);
                EXPECT_EQ(damageBeyondTheBadBlock(hosted, clean, fresh, bad), "");
            }
        }
    }
}
