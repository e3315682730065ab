/*
 * Checks the processor's audio path against the expected results from the support code.
 * designedGain and makeUpGain give the expected gains, and measureGain reads what a processor does
 * to a sine. The local helpers noise and processInBlocks push seeded noise through processBlock in
 * chosen block sizes. The tests cover the three band cuts and the make-up gain, the dry/cut mix,
 * independence from how the audio is cut into blocks, extra channels and MIDI, bad samples, very
 * loud input, and redesign on prepareToPlay. Every test builds its own processor and sets values
 * through apply or setParameter.
 */
#include "BadSamples.h"
#include "ProcessorTestSupport.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace corvale::test;

// Relative agreement between a measured sine gain and the designed one; the
// single-precision filters stay well within it.
constexpr double gainTolerance = 2e-3;

// Fills every channel with values in [-0.5, 0.5) from a juce::Random seeded with seed. The same
// seed always gives the same buffer, so two renders of one input can be compared sample by sample.
juce::AudioBuffer<float> noise(int numChannels, int numSamples, int seed = 1)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample(c, n, random.nextFloat() - 0.5f);
    return buffer;
}

void processInBlocks(TWCorvaleAudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                     const std::vector<int>& blockSizes)
{
    // One empty MIDI buffer is reused for every block; nothing here reads it back.
    juce::MidiBuffer midi;
    std::size_t next = 0;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        // Sizes are taken from blockSizes in turn, and the last block is cut to what remains. For
        // example, {512} over 4096 samples gives eight full blocks. A size of 0 still calls
        // processBlock but leaves start where it was. blockSizes must be non-empty and hold a
        // positive size, or the loop never ends.
        const int length = std::min(blockSizes[next++ % blockSizes.size()], buffer.getNumSamples() - start);
        // The block refers to the buffer's own channel memory from start on. processBlock
        // therefore writes its result straight into buffer.
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       length);
        processor.processBlock(block, midi);
        start += length;
    }
}

// At the centre, 10^-0.9 is about 0.1259 (-18 dB), and 10^(0.15/20) is about 1.0174, so the
// expected gain is about 0.1281.
TEST(Design, CutsEachBandBy18DecibelsAtItsCentre)
{
    // The reference itself: a single band at 100 gives 10^-0.9 at its centre,
    // times the 0.15 dB make-up gain.
    const std::pair<Settings, double> bands[] = {
        {{100, 0, 0, 100}, 60.0}, {{0, 100, 0, 100}, 250.0}, {{0, 0, 100, 100}, 500.0}};
    // Each entry turns one band fully up with the others at 0, so the measured gain belongs to
    // that band alone.
    for (const auto& [settings, centre] : bands)
        EXPECT_NEAR(designedGain(48000.0, settings, centre),
                    std::pow(10.0, -0.9) * std::pow(10.0, 0.15 / 20.0), 1e-4)
            << centre;
    // Three bands at 100 give 0.45 dB of make-up, 10^(0.45/20) ≈ 1.0532. That is 0.15 dB per band
    // at full amount.
    EXPECT_NEAR(makeUpGain({100, 100, 100, 100}), 1.0532, 1e-4);
    // Mix 0 here still gives 1.0174, so the make-up gain follows the amounts and not the mix.
    EXPECT_NEAR(makeUpGain({0, 100, 0, 0}), 1.0174, 1e-4);
}

TEST(FrequencyResponse, MatchesTheDesignsAtEveryRate)
{
    // Besides each band alone, these cover all three together, fractional amounts and partial
    // mixes.
    const Settings settings[] = {
        {100, 0, 0, 100},
        {0, 100, 0, 100},
        {0, 0, 100, 100},
        {100, 100, 100, 100},
        {37.5f, 62.0f, 80.25f, 100},
        {100, 0, 0, 50},
        {40, 70, 20, 25},
    };
    // 1000 Hz and 30 Hz lie away from the three centres and check the response beyond the bands.
    const double frequencies[] = {60.0, 250.0, 500.0, 1000.0, 30.0};

    // A fresh processor for each rate, so every design is made at that rate by prepareToPlay.
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        TWCorvaleAudioProcessor processor;
        processor.prepareToPlay(rate, 512);
        for (const auto& s : settings)
        {
            apply(processor, s);
            for (double frequency : frequencies)
            {
                const auto gains = measureGain(processor, rate, frequency);
                const double expected = designedGain(rate, s, frequency);
                const auto where = ::testing::Message()
                                   << "rate " << rate << ", " << frequency << " Hz, settings " << s.low << "/"
                                   << s.mid << "/" << s.high << "/" << s.mix;
                // The tolerance is relative to the expected gain. For example, at 0.128 it allows
                // about ±0.00026.
                EXPECT_NEAR(gains[0], expected, expected * gainTolerance) << where;
                // Exact equality: both channels must be processed identically.
                EXPECT_EQ(gains[0], gains[1]) << where;
            }
        }
    }
}

TEST(FrequencyResponse, MonoMatchesTheDesigns)
{
    TWCorvaleAudioProcessor processor;
    // The mono-in, mono-out layout must be accepted before it is prepared.
    ASSERT_TRUE(processor.setBusesLayout({{juce::AudioChannelSet::mono()}, {juce::AudioChannelSet::mono()}}));
    processor.prepareToPlay(48000.0, 512);
    const Settings s{100, 50, 25, 100};
    apply(processor, s);
    for (double frequency : {60.0, 250.0, 500.0})
    {
        const double expected = designedGain(48000.0, s, frequency);
        // The last argument measures one channel, and index 0 reads its gain.
        EXPECT_NEAR(measureGain(processor, 48000.0, frequency, 1)[0], expected, expected * gainTolerance);
    }
}

// Exact equality with all amounts at 0, at any mix and rate, means no filtering or gain is left in
// the path.
TEST(MixAndMakeUp, ZeroAmountsPassTheSignalUnchangedAtAnyMix)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (float mix : {0.0f, 50.0f, 100.0f})
        {
            TWCorvaleAudioProcessor processor;
            processor.prepareToPlay(rate, 512);
            apply(processor, {0, 0, 0, mix});
            // output starts as a copy of input and is processed in place, so input stays as the
            // reference.
            const auto input = noise(2, 4096);
            auto output = input;
            processInBlocks(processor, output, {512});
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < input.getNumSamples(); ++n)
                    ASSERT_EQ(output.getSample(c, n), input.getSample(c, n))
                        << "rate " << rate << ", mix " << mix << ", channel " << c << ", sample " << n;
        }
}

TEST(MixAndMakeUp, MixZeroGivesTheInputTimesTheMakeUpGain)
{
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    const Settings s{100, 100, 100, 0};
    apply(processor, s);
    const auto input = noise(2, 2048);
    auto output = input;
    processInBlocks(processor, output, {512});

    const float gain = makeUpGain(s);
    EXPECT_NEAR(gain, 1.0532f, 1e-4f);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ(output.getSample(c, n), input.getSample(c, n) * gain) << c << "/" << n;
}

TEST(MixAndMakeUp, HalfMixBlendsTheCutWithTheInput)
{
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    apply(processor, {100, 0, 0, 50});
    // A linear blend at the 60 Hz centre: (1 + 0.1259) / 2 ≈ 0.5629, times the 1.0174 make-up
    // gain, gives about 0.5727.
    const double expected = (1.0 + std::pow(10.0, -0.9)) / 2.0 * std::pow(10.0, 0.15 / 20.0);
    EXPECT_NEAR(measureGain(processor, 48000.0, 60.0)[0], expected, expected * gainTolerance);
}

TEST(BlockProcessing, OutputDoesNotDependOnHowTheAudioIsCutIntoBlocks)
{
    // Seed 7 and 20000 samples make a longer input than the other tests, spanning several
    // 4096-sample blocks.
    const auto input = noise(2, 20000, 7);
    auto render = [&input](const std::vector<int>& blockSizes)
    {
        TWCorvaleAudioProcessor processor;
        // Prepared for 4096-sample blocks, the largest size either render passes.
        processor.prepareToPlay(48000.0, 4096);
        apply(processor, {80, 45, 100, 70});
        auto output = input;
        processInBlocks(processor, output, blockSizes);
        return output;
    };
    const auto whole = render({4096});
    // Blocks of 1, 0, 333 and other odd sizes. Exact equality with the whole-block render means
    // filter state and values carry across every block boundary unchanged.
    const auto ragged = render({1, 7, 0, 64, 333, 2, 1024});
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ(whole.getSample(c, n), ragged.getSample(c, n)) << c << "/" << n;
}

TEST(BlockProcessing, LeavesChannelsBeyondTheSecondAndTheMidiAlone)
{
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    apply(processor, {100, 100, 100, 100});

    // Three channels into a processor with the default layout: the third channel must come out
    // untouched.
    const auto input = noise(3, 512);
    auto output = input;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
    processor.processBlock(output, midi);

    for (int n = 0; n < 512; ++n)
        ASSERT_EQ(output.getSample(2, n), input.getSample(2, n)) << n;
    // Sample 100 of channel 0 must differ from the input, which shows that the first channels were
    // processed at all.
    EXPECT_NE(output.getSample(0, 100), input.getSample(0, 100));
    // The note-on added above must still be the only event.
    ASSERT_EQ(midi.getNumEvents(), 1);
    EXPECT_TRUE((*midi.begin()).getMessage().isNoteOn());
}

// The audio through a processor of its channels at 48 kHz, set with the
// texts, in blocks of badBlockLength.
BadSampleAudio renderInBadSampleBlocks(BadSampleAudio audio, const BadSampleSettings& settings)
{
    // One channel gives a mono layout; any other count is treated as stereo.
    const int channels = static_cast<int>(audio.size());
    TWCorvaleAudioProcessor processor;
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE(processor.setBusesLayout({{layout}, {layout}}));
    processor.prepareToPlay(48000.0, badBlockLength);
    for (const auto& [id, text] : settings.texts)
        setParameter(processor, id, std::stof(text));
    std::vector<float*> pointers;
    for (auto& channel : audio)
        pointers.push_back(channel.data());
    // The buffer refers to the vectors in audio, so processing writes into audio, which is then
    // returned. Every channel is taken to be as long as the first.
    juce::AudioBuffer<float> buffer(pointers.data(), channels, static_cast<int>(audio[0].size()));
    processInBlocks(processor, buffer, {badBlockLength});
    return audio;
}

TEST(BadSamples, DamageEndsWithTheBlockThatHeldThem)
{
    for (const int channels : {1, 2})
    {
        const auto buffer = noise(channels, badFrames, 3);
        BadSampleAudio input(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
            input[static_cast<std::size_t>(c)].assign(buffer.getReadPointer(c),
                                                      buffer.getReadPointer(c) + badFrames);
        // rest is the input without its first firstFrameAfterBadBlock frames.
        BadSampleAudio rest = input;
        for (auto& channel : rest)
            channel.erase(channel.begin(), channel.begin() + firstFrameAfterBadBlock);

        for (const auto& settings : badSampleSettings())
        {
            // clean renders the undamaged input, and fresh renders a new processor starting at
            // rest. damageBeyondTheBadBlock compares the damaged render with both, and the
            // expectation is an empty report.
            const auto clean = renderInBadSampleBlocks(input, settings);
            const auto fresh = renderInBadSampleBlocks(rest, settings);
            for (const auto& bad : badSampleCases())
            {
                EXPECT_EQ(
                    damageBeyondTheBadBlock(renderInBadSampleBlocks(withBadSamples(input, bad), settings),
                                            clean, fresh, bad),
                    "")
                    << bad.name << ", " << settings.name << ", " << channels << " channels";
            }
        }
    }
}

// Audio far louder than any, but not near the float range, keeps the cuts'
// state: a power of two scales every sample exactly.
TEST(BadSamples, LoudAudioShortOfTheLimitIsProcessedAsAnyOther)
{
    // Multiplying by 2^90 changes only exponents. As long as nothing overflows, every product and
    // sum of the filters scales by exactly the same factor.
    const float scale = std::ldexp(1.0f, 90); // about 1.2e27
    const auto input = noise(2, 4096, 5);
    auto loud = input;
    loud.applyGain(scale);
    const auto render = [](juce::AudioBuffer<float> audio)
    {
        TWCorvaleAudioProcessor processor;
        processor.prepareToPlay(48000.0, 512);
        apply(processor, {100, 60, 30, 80});
        // Mixed block sizes, so state carried across boundaries is tested at this level too.
        processInBlocks(processor, audio, {512, 17, 1, 300});
        return audio;
    };
    const auto quiet = render(input);
    const auto scaled = render(loud);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < input.getNumSamples(); ++n)
            ASSERT_EQ(scaled.getSample(c, n), quiet.getSample(c, n) * scale) << c << "/" << n;
}

TEST(Redesign, ChangesBeforePreparingAreDesignedFor44100)
{
    TWCorvaleAudioProcessor processor;
    const Settings s{100, 0, 0, 100};
    // No prepareToPlay is called before the values are set, so the design must already be for
    // 44100 Hz.
    apply(processor, s);
    const double expected = designedGain(44100.0, s, 60.0);
    EXPECT_NEAR(measureGain(processor, 44100.0, 60.0)[0], expected, expected * gainTolerance);
}

TEST(Redesign, PreparingAtAnotherRateRedesignsTheCuts)
{
    TWCorvaleAudioProcessor processor;
    const Settings s{100, 100, 0, 100};
    apply(processor, s);
    // One processor runs through three rates in turn, and each prepare changes the rate from the
    // previous one.
    for (double rate : {44100.0, 96000.0, 48000.0})
    {
        processor.prepareToPlay(rate, 512);
        for (double frequency : {60.0, 250.0})
        {
            const double expected = designedGain(rate, s, frequency);
            EXPECT_NEAR(measureGain(processor, rate, frequency)[0], expected, expected * gainTolerance)
                << rate << " Hz rate, " << frequency << " Hz";
        }
    }
}

TEST(Redesign, ARateOfZeroOrLessKeepsTheCutsAsTheyWere)
{
    // NaN is included with the zero and negative rates; each must leave the 48 kHz design in
    // place.
    for (double badRate : {0.0, -48000.0, std::nan("")})
    {
        TWCorvaleAudioProcessor processor;
        processor.prepareToPlay(48000.0, 512);
        apply(processor, {100, 0, 0, 100});
        processor.prepareToPlay(badRate, 512);
        // A change of amount after the bad prepare must still update the make-up gain.
        setParameter(processor, lowCleanParamID, 50.0f);

        // The cut stays that of 100 at 48 kHz; the make-up gain follows the
        // amount.
        const double expected = designedGain(48000.0, {100, 0, 0, 100}, 60.0) / makeUpGain({100, 0, 0, 100}) *
                                makeUpGain({50, 0, 0, 100});
        // Measured at 48 kHz because the processor still runs its 48 kHz design.
        const auto gains = measureGain(processor, 48000.0, 60.0);
        EXPECT_TRUE(std::isfinite(gains[0])) << badRate;
        EXPECT_NEAR(gains[0], expected, expected * gainTolerance) << badRate;
    }
}

TEST(Redesign, PreparingClearsTheFilterState)
{
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    apply(processor, {100, 100, 100, 100});
    // Noise through full cuts leaves the filters' state non-zero.
    auto loud = noise(2, 512);
    processInBlocks(processor, loud, {512});

    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> silence(2, 512);
    silence.clear();
    processInBlocks(processor, silence, {512});
    // A magnitude of exactly 0 shows that no earlier state rings into the silence after the second
    // prepare.
    EXPECT_EQ(silence.getMagnitude(0, 512), 0.0f);
}

} // namespace
