// Audio through the loaded plug-in's native process procedure, compared
// sample for sample with the processor called directly.

#include "PluginFixture.h"

#include "processor/TWCorvaleAudioProcessor.h"

using corvale::test::Block;
using corvale::test::blocksOf;
using corvale::test::noise;
using corvale::test::renderDirect;
using corvale::test::renderHosted;
using corvale::test::Signal;
using corvale::test::totalFrames;

// No members of its own: newInstance and host come from PluginFixture.
class Audio : public PluginFixture
{
};

TEST_F(Audio, OutputEqualsTheProcessorCalledDirectly)
{
    const int channels = 2, frames = 4096, block = 512;
    const double rate = 48000.0;
    // Two channels of 4096 noise frames, processed hosted in eight blocks of 512.
    auto input = noise(channels, frames, 7);

    std::vector<std::vector<float>> hosted(channels, std::vector<float>(frames));
    {
        // The instance is scoped so that it is gone before the direct processor is built.
        auto instance = newInstance(channels, rate);
        ASSERT_TRUE(instance);
        // A parameter can be set by its shown name through findParameter or by its id, as "mix" is
        // next.
        ASSERT_EQ(instance->setFromText(instance->findParameter("Low Clean"), "100"), 0);
        ASSERT_EQ(instance->setFromText("mix", "70"), 0);
        for (int start = 0; start < frames; start += block)
        {
            const float* in[2] = {input[0].data() + start, input[1].data() + start};
            float* out[2] = {hosted[0].data() + start, hosted[1].data() + start};
            instance->process(in, out, block);
        }
    }

    // Guards the comparison: if the cut did nothing, output equal to the input would match the
    // direct processor trivially.
    ASSERT_NE(hosted[0], input[0]) << "the cut changes the audio";

    juce::ScopedJuceInitialiser_GUI gui;
    TWCorvaleAudioProcessor direct;
    direct.setPlayConfigDetails(channels, channels, rate, 1024);
    direct.prepareToPlay(rate, 1024);
    // The same settings are applied directly: the plain values 100 and 70 are converted into each
    // parameter's normalised 0 to 1 range.
    for (auto* p : direct.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            if (ranged->paramID == "lowClean")
                ranged->setValueNotifyingHost(ranged->convertTo0to1(100.0f));
            if (ranged->paramID == "mix")
                ranged->setValueNotifyingHost(ranged->convertTo0to1(70.0f));
        }
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += block)
    {
        // One buffer is reused: each block's input is copied in, processed in place, then compared
        // exactly with the hosted output. The first mismatch stops the test, naming its channel
        // and frame.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[c].data() + start, block);
        direct.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ(hosted[c][start + i], buffer.getSample(c, i)) << c << " " << start + i;
    }
}

// Mono and stereo at each rate, with blocks from one sample to 4096 whose
// length changes from block to block. A block longer than 1024 samples makes
// the adapter prepare the processor again, which restarts its filters; the
// direct reference does the same.
TEST_F(Audio, EveryLayoutRateAndBlockLengthEqualsTheProcessorCalledDirectly)
{
    // Lengths span 1 to 4096 and include the 1023 and 1024 edges. The 4096 blocks after short ones
    // make the adapter prepare again mid-stream, while longFirst starts with a long block.
    const std::vector<int32_t> growing = {1,   2,    3,    7, 16,   64, 100,  511,
                                          512, 1023, 1024, 1, 4096, 5,  4096, 333};
    const std::vector<int32_t> longFirst = {4096, 1, 2048, 17, 1024, 4095, 2, 256, 3000};
    const struct
    {
        int32_t channels;
        double rate;
        // A reference, bound to the local vectors, which outlive the loop.
        const std::vector<int32_t>& lengths;
    } cases[] = {
        {1, 44100.0, growing},   {1, 48000.0, longFirst}, {1, 96000.0, growing},
        {2, 44100.0, longFirst}, {2, 48000.0, growing},   {2, 96000.0, longFirst},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        auto blocks = blocksOf(c.lengths);
        // Only the first block carries parameter texts, so these settings hold for the whole
        // render.
        blocks.front().texts = {{"lowClean", "100"}, {"midClean", "50"}, {"highClean", "25"}, {"mix", "70"}};
        const Signal input = noise(c.channels, totalFrames(blocks), 11);

        auto instance = newInstance(c.channels, c.rate);
        ASSERT_TRUE(instance);
        // result starts at -1, so a render that never writes it fails the assertion.
        int32_t result = -1;
        const Signal hosted = renderHosted(*instance, input, blocks, &result);
        ASSERT_EQ(result, 0);
        EXPECT_NE(hosted, input) << "the cuts change the audio";
        // The direct render is given the same blocks and texts, and the signals compare equal only
        // if every sample in every channel matches.
        EXPECT_TRUE(hosted == renderDirect(c.rate, input, blocks));
    }
}

TEST_F(Audio, BypassPacketPassesTheInputThrough)
{
    const int frames = 256;
    auto input = noise(1, frames, 3);
    std::vector<float> output(frames);
    auto instance = newInstance(1, 44100.0);
    ASSERT_TRUE(instance);
    ASSERT_EQ(instance->setFromText("lowClean", "100"), 0);
    const float* in[1] = {input[0].data()};
    float* out[1] = {output.data()};
    // Before the bypass, the cut changes the output.
    instance->process(in, out, frames);
    EXPECT_NE(output, input[0]);

    ASSERT_EQ(instance->bypassParameter(), "MasterBypassID");
    // The log is cleared so that only the packets caused by the bypass change are counted.
    host.log().clear();
    ASSERT_EQ(instance->setNormalized(instance->bypassParameter(), 1.0), 0);
    // The bypass travels as a 4-byte packet for the context's bypass port.
    const auto packets = host.log().named("Controller.PostPacket");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].args.at(0), "3");
    EXPECT_EQ(packets[0].args.at(2), "4");
    instance->process(in, out, frames);
    // With the bypass on, the same input comes out unchanged.
    EXPECT_EQ(output, input[0]);
}

// The master bypass on and off between blocks: each bypassed block is its
// input unchanged, and the whole stays equal to the processor called
// directly (bypassed blocks through processBlockBypassed).
TEST_F(Audio, BypassedBlocksAreTheInputAndTheRestFollowsTheProcessor)
{
    // Each block gives its frames, its parameter texts and an optional bypass state. A block with
    // no bypass keeps the previous state, so the 1000-frame block after the bypassed 64 is
    // bypassed too.
    const std::vector<Block> blocks = {
        {300, {{"lowClean", "100"}, {"highClean", "100"}}},
        {64, {}, true},
        {1000, {{"mix", "50"}}},
        {128, {}, false},
        {512},
        {1, {}, true},
        {700, {}, false},
    };
    for (const int32_t channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const Signal input = noise(channels, totalFrames(blocks), 5);
        auto instance = newInstance(channels, 48000.0);
        ASSERT_TRUE(instance);
        int32_t result = -1;
        const Signal hosted = renderHosted(*instance, input, blocks, &result);
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(hosted == renderDirect(48000.0, input, blocks));

        // Walks the blocks again, tracking the bypass state from off as the render did. Each
        // channel's span must equal the input exactly when, and only when, the block is bypassed.
        size_t start = 0;
        bool bypassed = false;
        for (const auto& block : blocks)
        {
            // value_or keeps the previous state: for the 512-frame block it stays false from the
            // 128-frame block before it.
            bypassed = block.bypass.value_or(bypassed);
            const auto end = start + static_cast<size_t>(block.frames);
            for (int32_t c = 0; c < channels; ++c)
                EXPECT_EQ(bypassed, std::equal(hosted[c].begin() + start, hosted[c].begin() + end,
                                               input[c].begin() + start))
                    << "block at " << start;
            start = end;
        }
    }
}
