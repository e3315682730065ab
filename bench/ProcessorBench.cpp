// processBlock on stereo 48 kHz blocks of 32, 512 and 4096 samples, with
// static parameters and with a parameter change before every block, beside
// the hand-written reference cascade under the same conditions. After the
// usual output a table gives ns per sample and the ratio to the reference.

#include "ReferenceCascade.h"
#include "processor/Parameters.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

// The fixed seed 42 gives every benchmark, and both sides, the same noise, with samples in [-0.25,
// 0.25) on each channel.
juce::AudioBuffer<float> makeInput(int numSamples)
{
    juce::Random random(42);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample(c, n, (random.nextFloat() - 0.5f) * 0.5f);
    return buffer;
}

void setSamplesCounters(benchmark::State& state, int blockSize)
{
    // Frames per run: 100 iterations of 512 give 51200. kIsRate divides this by the elapsed time
    // and kInvert turns the result into seconds per frame.
    const auto samples = static_cast<double>(state.iterations()) * blockSize;
    // Seconds per sample frame (both channels); shown in ns in the table.
    state.counters["s/sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both sides start from these settings; "changing" moves Low Clean between
// two values before every block.
constexpr float low = 60.0f, mid = 40.0f, high = 80.0f, mix = 75.0f;

void setPlain(juce::RangedAudioParameter& parameter, float value)
{
    // setValueNotifyingHost expects a value in 0..1, so the plain value goes through the
    // parameter's range first.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

void setPlain(TWCorvaleAudioProcessor& processor, const juce::String& id, float value)
{
    setPlain(*processor.apvts.getParameter(id), value);
}

void processor(benchmark::State& state, bool changing)
{
    const int blockSize = static_cast<int>(state.range(0));
    TWCorvaleAudioProcessor p;
    // Prepared for exactly the block size the loop feeds.
    p.prepareToPlay(sampleRate, blockSize);
    setPlain(p, lowCleanParamID, low);
    setPlain(p, midCleanParamID, mid);
    setPlain(p, highCleanParamID, high);
    setPlain(p, mixParamID, mix);

    const auto input = makeInput(blockSize);
    auto buffer = input;
    juce::MidiBuffer midi;
    // Looked up once, outside the timed loop, so the changing case times only the set and not the
    // search.
    auto& lowClean = *p.apvts.getParameter(lowCleanParamID);
    bool toggle = false;
    for (auto _ : state)
    {
        if (changing)
            setPlain(lowClean, (toggle = !toggle) ? low + 10.0f : low);
        // Each block starts from the same input; without this copy, the filters would be fed their
        // own output again and again.
        buffer.makeCopyOf(input, true);
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    setSamplesCounters(state, blockSize);
}

void reference(benchmark::State& state, bool changing)
{
    const int blockSize = static_cast<int>(state.range(0));
    ReferenceCascade cascade;
    // Designed once at the processor's settings; the changing case redesigns before every block,
    // just as the processor's parameter moves.
    cascade.design(sampleRate, {low, mid, high}, mix);

    const auto input = makeInput(blockSize);
    auto buffer = input;
    bool toggle = false;
    for (auto _ : state)
    {
        if (changing)
            cascade.design(sampleRate, {(toggle = !toggle) ? low + 10.0f : low, mid, high}, mix);
        buffer.makeCopyOf(input, true);
        cascade.process(buffer.getArrayOfWritePointers(), numChannels, blockSize);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    setSamplesCounters(state, blockSize);
}

void processorStatic(benchmark::State& s)
{
    processor(s, false);
}
void processorChanging(benchmark::State& s)
{
    processor(s, true);
}
void referenceStatic(benchmark::State& s)
{
    reference(s, false);
}
void referenceChanging(benchmark::State& s)
{
    reference(s, true);
}

// Each kind runs at 32, 512 and 4096 samples, the processor beside the reference.
BENCHMARK(processorStatic)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(referenceStatic)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(processorChanging)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(referenceChanging)->Arg(32)->Arg(512)->Arg(4096);

// Collects ns/sample per benchmark name and prints the comparison table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The normal console output comes first; then the figures are kept for the table.
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark.
        for (const auto& run : runs)
            if (run.counters.count("s/sample") != 0 &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                nsPerSample[run.run_name.str()] = run.counters.at("s/sample").value * 1e9;
    }

    void printTable() const
    {
        std::printf("\nns per stereo sample (both channels), 48 kHz\n");
        std::printf("%-10s %6s %14s %14s %8s\n", "params", "block", "processor ns", "reference ns", "ratio");
        for (const char* kind : {"Static", "Changing"})
            for (const char* block : {"32", "512", "4096"})
            {
                // Names are rebuilt from kind and block: processor, Changing, / and 4096 make
                // processorChanging/4096.
                const auto p = nsPerSample.find(std::string("processor") + kind + "/" + block);
                const auto r = nsPerSample.find(std::string("reference") + kind + "/" + block);
                // A pair missing either side, as under a benchmark filter, gives no row.
                if (p == nsPerSample.end() || r == nsPerSample.end())
                    continue;
                // A ratio above 1 means the processor costs more per sample than the reference.
                std::printf("%-10s %6s %14.3f %14.3f %8.3f\n", kind, block, p->second, r->second,
                            p->second / r->second);
            }

        // The loaded plug-in's audio path (PluginBench.cpp) against processBlock.
        std::printf("\nhost path vs processBlock, ns per stereo sample, 48 kHz\n");
        std::printf("%6s %14s %14s %8s\n", "block", "host path ns", "direct ns", "ratio");
        for (const char* block : {"64", "512"})
        {
            // These rows appear only when the host-path and direct-path benchmarks ran in the same
            // run.
            const auto h = nsPerSample.find(std::string("hostPath/") + block);
            const auto d = nsPerSample.find(std::string("directPath/") + block);
            if (h != nsPerSample.end() && d != nsPerSample.end())
                std::printf("%6s %14.3f %14.3f %8.3f\n", block, h->second, d->second, h->second / d->second);
        }
    }

private:
    std::map<std::string, double> nsPerSample;
};

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework; // the parameter tree runs a timer
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table needs every run's figures, so it prints only after all benchmarks have finished.
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
