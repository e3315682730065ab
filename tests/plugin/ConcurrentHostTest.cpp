// The host's audio thread runs the loaded plug-in while its main thread
// automates, bypasses, saves and restores chunks (run under
// ThreadSanitizer).

#include "PluginFixture.h"

#include <atomic>
#include <random>
#include <thread>

using corvale::host::PluginInstance;
using corvale::test::Block;
using corvale::test::noise;
using corvale::test::renderDirect;
using corvale::test::Signal;

using ConcurrentHost = PluginFixture;

// After the churn the main thread sets its last values and asks for one
// long block. It is the first longer than the adapter prepared for, so the
// adapter prepares the processor again and its filters start afresh: the
// block then equals the processor called directly with those values.
TEST_F(ConcurrentHost, AudioRunsWhileTheMainThreadChangesEverything)
{
    constexpr int32_t kBlock = 256;
    constexpr int32_t kLastBlock = 4096;
    auto instance = newInstance(2, 48000.0);
    ASSERT_TRUE(instance);
    const Signal input = noise(2, kLastBlock, 17);

    std::atomic<bool> lastValuesSet{false};
    std::atomic<bool> lastBlockDone{false};
    std::atomic<int32_t> blocks{0};
    Signal lastOutput(2, std::vector<float>(kLastBlock));
    std::thread audio(
        [&]
        {
            Signal output(2, std::vector<float>(kBlock));
            const float* in[2] = {input[0].data(), input[1].data()};
            float* out[2] = {output[0].data(), output[1].data()};
            while (!lastValuesSet.load(std::memory_order_acquire))
            {
                instance->process(in, out, kBlock);
                blocks.fetch_add(1, std::memory_order_release);
            }
            float* last[2] = {lastOutput[0].data(), lastOutput[1].data()};
            instance->process(in, last, kLastBlock);
            lastBlockDone.store(true, std::memory_order_release);
        });

    const char* const ids[] = {"lowClean", "midClean", "highClean", "mix"};
    std::mt19937 random(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto snapshot = instance->saveChunks();
    int32_t failures = 0;
    for (int round = 0; round < 400 || blocks.load(std::memory_order_acquire) < 200; ++round)
    {
        const char* const id = ids[random() % 4];
        switch (random() % 6)
        {
        case 0:
            failures += instance->setNormalized(id, unit(random)) != 0;
            break;
        case 1:
            failures += instance->setFromText(id, std::to_string(static_cast<int>(random() % 101))) != 0;
            break;
        case 2:
            failures += instance->setNormalized(instance->bypassParameter(), random() % 2) != 0;
            break;
        case 3:
            snapshot = instance->saveChunks();
            break;
        case 4:
            failures += instance->restoreChunks(snapshot) != 0;
            break;
        default:
        {
            bool equal = false;
            failures += instance->compareChunk(snapshot.at(0), &equal) != 0;
        }
        }
    }

    const std::vector<std::pair<std::string, std::string>> last = {
        {"lowClean", "70"}, {"midClean", "20"}, {"highClean", "45"}, {"mix", "85"}};
    for (const auto& [id, text] : last)
        failures += instance->setFromText(id, text) != 0;
    failures += instance->setNormalized(instance->bypassParameter(), 0.0) != 0;
    lastValuesSet.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(lastBlockDone.load());
    EXPECT_EQ(instance->parameter("lowClean").valueText, "70.00");
    EXPECT_EQ(instance->parameter("mix").valueText, "85.00");
    EXPECT_EQ(instance->normalized(instance->bypassParameter()), 0.0);
    EXPECT_NE(lastOutput, input) << "the last values cut";
    EXPECT_TRUE(lastOutput == renderDirect(48000.0, input, {Block{kLastBlock, last}}));
}
