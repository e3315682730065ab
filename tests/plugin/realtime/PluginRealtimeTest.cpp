// The audio thread through the host's whole path (PluginInstance::process,
// the native process procedure, the adapter, processBlock): once a block of
// the largest size has run, no block allocates or frees, and the only lock a
// block takes is the framework's callback lock, one per block, while the
// main thread automates, bypasses and asks for coefficients.
//
// Its own program: RealtimeCounting replaces the heap and mutex entry points.

#include "PluginFixture.h"
#include "RealtimeCounting.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using corvale::host::PluginInstance;
using namespace corvale::test;

namespace
{
constexpr int32_t kLargestBlock = 4096;
// Lengths the audio thread cycles through, the largest among them.
constexpr std::array<int32_t, 8> kBlockLengths = {1, 7, 64, 333, 512, 1024, 2049, kLargestBlock};
} // namespace

using PluginRealtime = PluginFixture;

TEST_F(PluginRealtime, CountsSeeTheLoadedPlugInsHeapAndLocks)
{
    if (!countsLoadedLibraries())
        GTEST_SKIP() << "a sanitizer owns the heap here; only the program's own calls are counted";
    // The first block after Initialize prepares the processor: the adapter
    // allocates on the audio thread there, and the counts must see it.
    const auto made = newInstance(2, 48000.0);
    ASSERT_NE(made, nullptr);
    PluginInstance& instance = *made;
    std::vector<float> left(kLargestBlock), right(kLargestBlock);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    resetRealtimeCounts();
    std::thread(
        [&]
        {
            CountingScope counting;
            instance.process(in, out, kLargestBlock);
        })
        .join();
    EXPECT_GT(realtimeCounts().allocations, 0);
    EXPECT_GT(realtimeCounts().locks, 0);
}

TEST_F(PluginRealtime, AudioThreadTakesOnlyTheCallbackLockAndNoHeap)
{
    for (const int32_t channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const auto made = newInstance(channels, 48000.0);
        ASSERT_NE(made, nullptr);
        PluginInstance& instance = *made;
        const std::vector<std::string> ids = instance.parameterIDs();
        const std::string bypass = instance.bypassParameter();
        ASSERT_FALSE(bypass.empty());

        std::mt19937 random(static_cast<uint32_t>(channels));
        const Signal input = noise(2, kLargestBlock, static_cast<uint32_t>(channels));
        Signal output = input;
        const float* in[2] = {input[0].data(), input[1].data()};
        float* out[2] = {output[0].data(), output[1].data()};
        instance.process(in, out, kLargestBlock);

        resetRealtimeCounts();
        // The audio thread runs until the main thread has made its changes
        // and at least 1200 blocks have run.
        std::atomic<bool> stop{false};
        std::atomic<int64_t> blocks{0};
        bool finite = true;
        std::thread audio(
            [&]
            {
                for (size_t i = 0; !stop; ++i)
                {
                    const int32_t frames = kBlockLengths[i % kBlockLengths.size()];
                    {
                        CountingScope counting;
                        instance.process(in, out, frames);
                    }
                    ++blocks;
                    for (int32_t c = 0; c < channels; ++c)
                        finite = finite && std::isfinite(out[c][frames - 1]);
                }
            });
        std::uniform_real_distribution<double> normalized(0.0, 1.0);
        for (int step = 0; step < 600; ++step)
        {
            const std::string& id = ids[static_cast<size_t>(step) % ids.size()];
            instance.setNormalized(id, id == bypass ? static_cast<double>(step % 2) : normalized(random));
            instance.generateCoefficients();
        }
        while (blocks < 1200)
            std::this_thread::yield();
        stop = true;
        audio.join();

        const RealtimeCounts counts = realtimeCounts();
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.frees, 0);
        // The callback lock is the plug-in's: seen only where loaded
        // libraries are counted.
        EXPECT_EQ(counts.locks, countsLoadedLibraries() ? blocks.load() : 0)
            << "the callback lock, once per block";
        EXPECT_TRUE(finite);
        host.log().clear();
    }
}
