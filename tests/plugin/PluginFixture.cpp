/*
 * Builds reproducible test signals and block lists, and renders a signal two ways: through a
 * loaded plug-in instance with the host's changes before each block, and through the processor
 * called directly. Both renderers walk the blocks in order and advance one frame offset, so each
 * block processes the next slice of the input; the block lengths must sum to at most the signal's
 * length. The fixture starts and registers a host session before each test and drops it before the
 * host fixture tears down.
 */
#include "PluginFixture.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace corvale::test
{

Signal noise(int32_t channels, int32_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    Signal audio(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    // One generator fills the channels in turn, so channel 1 continues the sequence after channel
    // 0 rather than repeating it.
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample(random);
    return audio;
}

std::vector<Block> blocksOf(const std::vector<int32_t>& lengths)
{
    std::vector<Block> blocks;
    for (const int32_t frames : lengths)
        blocks.push_back({frames});
    return blocks;
}

int32_t totalFrames(const std::vector<Block>& blocks)
{
    return std::accumulate(blocks.begin(), blocks.end(), int32_t{0},
                           [](int32_t sum, const Block& block) { return sum + block.frames; });
}

Signal renderHosted(host::PluginInstance& instance, const Signal& input, const std::vector<Block>& blocks,
                    int32_t* result)
{
    // Keeps only the first nonzero answer: once `*result` is nonzero, later answers are dropped.
    const auto keep = [result](int32_t answer)
    {
        if (result != nullptr && *result == 0)
            *result = answer;
    };
    if (result != nullptr)
        *result = 0;
    const auto channels = input.size();
    // Sized from channel 0, so the input needs at least one channel; `at` throws on an empty
    // input.
    Signal output(channels, std::vector<float>(input.at(0).size()));
    size_t start = 0;
    for (const auto& block : blocks)
    {
        // The changes come before `process`, so the block being processed already hears them.
        for (const auto& [id, text] : block.texts)
            keep(instance.setFromText(id, text));
        // A block without a bypass leaves the instance's bypass as it was.
        if (block.bypass)
            keep(instance.setNormalized(instance.bypassParameter(), *block.bypass ? 1.0 : 0.0));
        std::vector<const float*> in;
        std::vector<float*> out;
        for (size_t c = 0; c < channels; ++c)
        {
            in.push_back(input[c].data() + start);
            out.push_back(output[c].data() + start);
        }
        instance.process(in.data(), out.data(), block.frames);
        start += static_cast<size_t>(block.frames);
    }
    return output;
}

Signal renderDirect(double sampleRate, const Signal& input, const std::vector<Block>& blocks)
{
    constexpr int adapterBlockSize = 1024;
    const juce::ScopedJuceInitialiser_GUI framework;
    const int channels = static_cast<int>(input.size());
    TWCorvaleAudioProcessor processor;
    processor.setPlayConfigDetails(channels, channels, sampleRate, adapterBlockSize);
    processor.prepareToPlay(sampleRate, adapterBlockSize);
    int prepared = adapterBlockSize;
    bool bypassed = false;

    // The buffer wraps the output's memory and is processed in place, so the output starts as a
    // copy of the input.
    Signal output = input;
    juce::MidiBuffer midi;
    int start = 0;
    for (const auto& block : blocks)
    {
        for (const auto& [id, text] : block.texts)
            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
                    ranged != nullptr && ranged->paramID == juce::String(id))
                    ranged->setValueNotifyingHost(ranged->getValueForText(text));
        // Unlike the instance, the processor does not hold bypass, so the last value is carried
        // here.
        bypassed = block.bypass.value_or(bypassed);
        // For blocks 512, 2048, 1024: prepared at 1024, again at 2048, and not again for 1024.
        if (block.frames > prepared)
        {
            prepared = block.frames;
            processor.prepareToPlay(sampleRate, prepared);
        }
        std::vector<float*> pointers;
        for (auto& channel : output)
            pointers.push_back(channel.data() + start);
        juce::AudioBuffer<float> buffer(pointers.data(), channels, block.frames);
        if (bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        start += block.frames;
    }
    return output;
}

} // namespace corvale::test

void PluginFixture::SetUp()
{
    session = std::make_unique<corvale::host::HostSession>(host, CORVALE_PLUGIN_AAXDLL);
    ASSERT_EQ(session->startup(), 0);
    ASSERT_EQ(session->registerPlugin(), 0);
}

void PluginFixture::TearDown()
{
    // The session was built on `host`, so it goes before the host fixture tears down.
    session.reset();
    HostFixture::TearDown();
}

std::unique_ptr<corvale::host::PluginInstance> PluginFixture::newInstance(int32_t channels, double sampleRate)
{
    auto instance =
        std::make_unique<corvale::host::PluginInstance>(*session, channels, static_cast<float>(sampleRate));
    const AAX_Result result = instance->initialize();
    EXPECT_EQ(result, 0);
    // On failure the instance is destroyed here and the caller gets null.
    return result == 0 ? std::move(instance) : nullptr;
}
