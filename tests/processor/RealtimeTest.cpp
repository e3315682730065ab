// The audio thread's promises, checked while other threads change parameters
// and restore state: processBlock allocates nothing and takes no lock, its
// output stays finite, and once the other threads stop it settles at the
// response of the final values.
//
// Allocations and locks are counted on the thread that arms the counters
// (RealtimeCounting.h), the framework's own heap blocks and critical sections
// too.

#include "ProcessorTestSupport.h"
#include "RealtimeCounting.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using namespace corvale::test;

const std::array<const juce::String*, 4> ids{&lowCleanParamID, &midCleanParamID, &highCleanParamID,
                                             &mixParamID};

juce::MemoryBlock randomState(juce::Random& random)
{
    juce::XmlElement root("PARAMETERS");
    for (const auto* id : ids)
        if (random.nextInt(5) != 0) // now and then a parameter is left out
        {
            auto* child = root.createNewChildElement("PARAM");
            child->setAttribute("id", *id);
            child->setAttribute("value", random.nextFloat() * 120.0 - 10.0);
        }
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary(root, bytes);
    return bytes;
}

// Runs the other threads of a host for as long as it lives: two threads that
// set parameters, one that restores states and one that saves them.
class BusyHost
{
public:
    explicit BusyHost(TWCorvaleAudioProcessor& p) : processor(p)
    {
        for (int seed = 1; seed <= 2; ++seed)
            threads.emplace_back(
                [this, seed]
                {
                    juce::Random random(seed);
                    while (!stop.load())
                    {
                        setParameter(processor, *ids[static_cast<std::size_t>(random.nextInt(4))],
                                     random.nextFloat() * 100.0f);
                        ++changes;
                    }
                });
        threads.emplace_back(
            [this]
            {
                juce::Random random(3);
                while (!stop.load())
                {
                    const auto bytes = randomState(random);
                    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
                    ++restores;
                }
            });
        threads.emplace_back(
            [this]
            {
                juce::MemoryBlock bytes;
                while (!stop.load())
                    processor.getStateInformation(bytes);
            });
    }

    ~BusyHost() { finish(); }

    void finish()
    {
        stop.store(true);
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }

    // Keeps the audio thread going until the other threads have done a fair
    // amount of work and at least the given time has passed.
    bool keepGoing(int blocksDone) const
    {
        return blocksDone < 2000 || changes.load() < 2000 || restores.load() < 200 ||
               juce::Time::getMillisecondCounterHiRes() - started < 300.0;
    }

    std::atomic<int> changes{0};
    std::atomic<int> restores{0};

private:
    TWCorvaleAudioProcessor& processor;
    std::atomic<bool> stop{false};
    const double started = juce::Time::getMillisecondCounterHiRes();
    std::vector<std::thread> threads;
};

juce::AudioBuffer<float> tones(int numSamples, int offset, double rate)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        const double t = (offset + n) / rate;
        double x = 0.0;
        for (double f : {60.0, 250.0, 500.0, 1000.0})
            x += 0.2 * std::sin(2.0 * juce::MathConstants<double>::pi * f * t);
        buffer.setSample(0, n, static_cast<float>(x));
        buffer.setSample(1, n, static_cast<float>(-x));
    }
    return buffer;
}

TEST(RealtimeCounters, SeeAllocationsAndLocksOnTheArmedThreadOnly)
{
    resetRealtimeCounts();
    std::mutex mutex;
    {
        CountingScope counting;
        int* volatile value = new int(1);
        delete value;
        void* volatile block = std::malloc(16);
        std::free(block);
        mutex.lock();
        mutex.unlock();
    }
    EXPECT_EQ(realtimeCounts().allocations, 2);
    EXPECT_EQ(realtimeCounts().locks, 1);

    std::thread([] { delete new int(2); }).join();
    EXPECT_EQ(realtimeCounts().allocations, 2);
}

TEST(Realtime, ProcessBlockNeitherAllocatesNorLocksWhileOthersChangeState)
{
    constexpr double rate = 48000.0;
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(rate, 512);

    auto buffer = tones(64, 0, rate);
    juce::MidiBuffer midi;
    resetRealtimeCounts();
    {
        BusyHost host(processor);
        for (int block = 0; host.keepGoing(block); ++block)
        {
            CountingScope counting;
            processor.processBlock(buffer, midi);
        }
    }
    EXPECT_EQ(realtimeCounts().allocations, 0);
    EXPECT_EQ(realtimeCounts().frees, 0);
    EXPECT_EQ(realtimeCounts().locks, 0);
}

// A cut is reset in place after samples it cannot carry.
TEST(Realtime, BlocksWithBadSamplesNeitherAllocateNorLock)
{
    constexpr double rate = 48000.0;
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(rate, 512);
    apply(processor, {100, 50, 25, 70});
    juce::MidiBuffer midi;
    resetRealtimeCounts();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e38f})
    {
        auto spoiled = tones(64, 0, rate);
        spoiled.setSample(0, 63, bad);
        spoiled.setSample(1, 10, bad);
        auto next = tones(64, 64, rate);
        {
            CountingScope counting;
            processor.processBlock(spoiled, midi);
            processor.processBlock(next, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                ASSERT_TRUE(std::isfinite(next.getSample(c, n))) << bad << ", " << c << "/" << n;
    }
    EXPECT_EQ(realtimeCounts().allocations, 0);
    EXPECT_EQ(realtimeCounts().frees, 0);
    EXPECT_EQ(realtimeCounts().locks, 0);
}

TEST(Realtime, OutputStaysFiniteAndEndsAtTheFinalValues)
{
    constexpr double rate = 48000.0;
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(rate, 512);

    juce::Random blockSizes(11);
    juce::MidiBuffer midi;
    int position = 0;
    float largest = 0.0f;
    bool allFinite = true;
    {
        BusyHost host(processor);
        for (int block = 0; host.keepGoing(block); ++block)
        {
            const int length = 1 + blockSizes.nextInt(48);
            auto buffer = tones(length, position, rate);
            processor.processBlock(buffer, midi);
            position += length;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < length; ++n)
                {
                    const float y = buffer.getSample(c, n);
                    allFinite = allFinite && std::isfinite(y);
                    largest = std::max(largest, std::abs(y));
                }
        }
    }
    EXPECT_TRUE(allFinite);
    // Four tones of 0.2 never add up to more than 0.8 in, and no setting
    // boosts beyond the make-up gain plus the cuts' transient overshoot.
    EXPECT_LT(largest, 2.0f);

    const Settings last{parameterValue(processor, lowCleanParamID),
                        parameterValue(processor, midCleanParamID),
                        parameterValue(processor, highCleanParamID), parameterValue(processor, mixParamID)};
    for (double frequency : {60.0, 250.0, 500.0, 1000.0})
    {
        const double expected = designedGain(rate, last, frequency);
        const auto gains = measureGain(processor, rate, frequency, 2, 16);
        EXPECT_NEAR(gains[0], expected, expected * 2e-3) << frequency;
        EXPECT_NEAR(gains[1], expected, expected * 2e-3) << frequency;
    }
}

} // namespace
