// The loaded plug-in as a host drives it. The host's whole audio path
// (PluginInstance::process -> the native process procedure -> the adapter ->
// processBlock) beside processBlock called directly on the same settings,
// stereo 48 kHz, blocks of 64 and 512; the table after the usual output gives
// the ratio. Also registration, and creating and initialising one instance,
// time per call.

#include "DescriptionHost.h"
#include "HostSession.h"
#include "PluginInstance.h"

#include "processor/Parameters.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace corvale::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

// The settings both sides run with (the host gives them as texts).
constexpr float low = 60.0f, mid = 40.0f, high = 80.0f, mix = 75.0f;

// The plug-in loaded, started and registered once for the run.
struct PluginRig
{
    PluginRig() : session(host, CORVALE_PLUGIN_AAXDLL)
    {
        if (session.startup() != 0 || session.registerPlugin() != 0)
            throw std::runtime_error("the plug-in did not register");
    }
    ~PluginRig() { session.close(); }

    // A stereo instance, initialised, at the benchmark's settings.
    std::unique_ptr<PluginInstance> makeInstance()
    {
        auto instance =
            std::make_unique<PluginInstance>(session, numChannels, static_cast<AAX_CSampleRate>(sampleRate));
        if (instance->initialize() != 0)
            throw std::runtime_error("the instance did not initialise");
        for (const auto& [id, text] : {std::pair{"lowClean", "60"}, std::pair{"midClean", "40"},
                                       std::pair{"highClean", "80"}, std::pair{"mix", "75"}})
            if (instance->setFromText(id, text) != 0)
                throw std::runtime_error("the plug-in refused a setting");
        host.log().clear();
        return instance;
    }

    Host host;
    HostSession session;
};

PluginRig& rig()
{
    static PluginRig theRig;
    return theRig;
}

std::vector<std::vector<float>> makeInput(int numSamples)
{
    juce::Random random(42);
    std::vector<std::vector<float>> channels(numChannels,
                                             std::vector<float>(static_cast<size_t>(numSamples)));
    for (auto& channel : channels)
        for (auto& sample : channel)
            sample = (random.nextFloat() - 0.5f) * 0.5f;
    return channels;
}

void setSamplesCounters(benchmark::State& state, int blockSize)
{
    const auto samples = static_cast<double>(state.iterations()) * blockSize;
    state.counters["s/sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void hostPath(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    auto instance = rig().makeInstance();
    const auto input = makeInput(blockSize);
    auto output = input;
    const float* in[numChannels] = {input[0].data(), input[1].data()};
    float* out[numChannels] = {output[0].data(), output[1].data()};
    for (auto _ : state)
    {
        instance->process(in, out, blockSize);
        benchmark::DoNotOptimize(out[0]);
        benchmark::ClobberMemory();
    }
    setSamplesCounters(state, blockSize);
}
BENCHMARK(hostPath)->Arg(64)->Arg(512);

// The processor as the adapter prepares it (the host's largest block), fed
// the same way: the input copied into the buffer it processes in place.
void directPath(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    TWCorvaleAudioProcessor p;
    p.setPlayConfigDetails(numChannels, numChannels, sampleRate, 1024);
    p.prepareToPlay(sampleRate, 1024);
    for (const auto& [id, value] : {std::pair{&lowCleanParamID, low}, std::pair{&midCleanParamID, mid},
                                    std::pair{&highCleanParamID, high}, std::pair{&mixParamID, mix}})
    {
        auto& parameter = *p.apvts.getParameter(*id);
        parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
    }
    const auto input = makeInput(blockSize);
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data(), blockSize);
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    setSamplesCounters(state, blockSize);
}
BENCHMARK(directPath)->Arg(64)->Arg(512);

// ACFRegisterPlugin on the started library: the plug-in describes itself
// into the host's collection (and builds a processor to do so).
void BM_PluginRegistration(benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        state.PauseTiming();
        descriptionHostOf(r.host).received = DescriptionRecord{};
        r.host.log().clear();
        state.ResumeTiming();
        if (r.session.registerPlugin() != 0)
            state.SkipWithError("registration failed");
    }
}
BENCHMARK(BM_PluginRegistration)->Unit(benchmark::kMicrosecond);

// The effect-parameters object made through its creation procedure and
// initialised with the host's controller, stereo 48 kHz; its release is not
// timed.
void BM_PluginInstanceCreateAndInitialize(benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        auto instance = std::make_unique<PluginInstance>(r.session, numChannels,
                                                         static_cast<AAX_CSampleRate>(sampleRate));
        if (instance->initialize() != 0)
            state.SkipWithError("the instance did not initialise");
        state.PauseTiming();
        instance.reset();
        r.host.log().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PluginInstanceCreateAndInitialize)->Unit(benchmark::kMicrosecond);

} // namespace
