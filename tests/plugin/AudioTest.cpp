// Audio through the loaded plug-in's native process procedure, compared
// sample for sample with the processor called directly.

#include "HostFixture.h"

#include "HostSession.h"
#include "PluginInstance.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <random>

using corvale::host::HostSession;
using corvale::host::PluginInstance;

namespace
{
std::vector<std::vector<float>> noise(int channels, int frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<std::vector<float>> audio(channels, std::vector<float>(frames));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample(random);
    return audio;
}
} // namespace

class Audio : public HostFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(session->startup(), 0);
        ASSERT_EQ(session->registerPlugin(), 0);
    }
    void TearDown() override
    {
        session.reset();
        HostFixture::TearDown();
    }

    std::unique_ptr<HostSession> session = std::make_unique<HostSession>(host, CORVALE_PLUGIN_AAXDLL);
};

TEST_F(Audio, OutputEqualsTheProcessorCalledDirectly)
{
    const int channels = 2, frames = 4096, block = 512;
    const double rate = 48000.0;
    auto input = noise(channels, frames, 7);

    std::vector<std::vector<float>> hosted(channels, std::vector<float>(frames));
    {
        PluginInstance instance(*session, channels, static_cast<float>(rate));
        ASSERT_EQ(instance.initialize(), 0);
        ASSERT_EQ(instance.setFromText(instance.findParameter("Low Clean"), "100"), 0);
        ASSERT_EQ(instance.setFromText("mix", "70"), 0);
        for (int start = 0; start < frames; start += block)
        {
            const float* in[2] = {input[0].data() + start, input[1].data() + start};
            float* out[2] = {hosted[0].data() + start, hosted[1].data() + start};
            instance.process(in, out, block);
        }
    }

    ASSERT_NE(hosted[0], input[0]) << "the cut changes the audio";

    juce::ScopedJuceInitialiser_GUI gui;
    TWCorvaleAudioProcessor direct;
    direct.setPlayConfigDetails(channels, channels, rate, 1024);
    direct.prepareToPlay(rate, 1024);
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
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[c].data() + start, block);
        direct.processBlock(buffer, midi);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ(hosted[c][start + i], buffer.getSample(c, i)) << c << " " << start + i;
    }
}

TEST_F(Audio, BypassPacketPassesTheInputThrough)
{
    const int frames = 256;
    auto input = noise(1, frames, 3);
    std::vector<float> output(frames);
    PluginInstance instance(*session, 1, 44100.0f);
    ASSERT_EQ(instance.initialize(), 0);
    ASSERT_EQ(instance.setFromText("lowClean", "100"), 0);
    const float* in[1] = {input[0].data()};
    float* out[1] = {output.data()};
    instance.process(in, out, frames);
    EXPECT_NE(output, input[0]);

    ASSERT_EQ(instance.bypassParameter(), "MasterBypassID");
    ASSERT_EQ(instance.setNormalized(instance.bypassParameter(), 1.0), 0);
    instance.process(in, out, frames);
    EXPECT_EQ(output, input[0]);
}
