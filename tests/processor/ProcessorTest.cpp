/*
 * Tests the processor's answers to the host: which bus layouts it accepts, the stereo buses it
 * starts with, its fixed properties and single program, and its editor. Layouts are tried both
 * through checkBusesLayoutSupported and through the framework's setBusesLayout, which has to agree
 * with it.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* description;
    Set input;
    Set output;
    bool accepted;
};

TEST(BusLayout, AcceptsMonoAndStereoWithEqualInputAndOutput)
{
    // Only mono to mono and stereo to stereo are accepted. A disabled set on either side, unequal
    // sides, and sets with other channel counts or kinds are all refused, even the 2-channel
    // discrete set.
    const LayoutCase cases[] = {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"mono to stereo", Set::mono(), Set::stereo(), false},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"none to stereo", Set::disabled(), Set::stereo(), false},
        {"stereo to none", Set::stereo(), Set::disabled(), false},
        {"none to none", Set::disabled(), Set::disabled(), false},
        {"5.1 to 5.1", Set::create5point1(), Set::create5point1(), false},
        {"LCR to LCR", Set::createLCR(), Set::createLCR(), false},
        {"discrete 2 to discrete 2", Set::discreteChannels(2), Set::discreteChannels(2), false},
    };

    TWCorvaleAudioProcessor processor;
    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus, as the processor has.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted) << c.description;
    }

    // No buses at all: the missing sets count as empty.
    EXPECT_FALSE(processor.checkBusesLayoutSupported({}));
}

TEST(Processor, StartsStereoWithNamedBuses)
{
    TWCorvaleAudioProcessor processor;
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ(processor.getBus(false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE(processor.getBus(true, 0)->isEnabled());
    EXPECT_TRUE(processor.getBus(false, 0)->isEnabled());

    // The framework's own check of its layouts agrees: mono is accepted too.
    EXPECT_TRUE(processor.setBusesLayout({{Set::mono()}, {Set::mono()}}));
    // setBusesLayout refuses a layout that the processor's own check refuses.
    EXPECT_FALSE(processor.setBusesLayout({{Set::mono()}, {Set::stereo()}}));
}

TEST(Processor, GivesItsFixedAnswers)
{
    // The plug-in's factory function has to return this processor type, not just any
    // AudioProcessor.
    auto processor = std::unique_ptr<juce::AudioProcessor>(createPluginFilter());
    ASSERT_NE(dynamic_cast<TWCorvaleAudioProcessor*>(processor.get()), nullptr);

    EXPECT_EQ(processor->getName(), "Corvale");
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_TRUE(processor->hasEditor());
    EXPECT_EQ(processor->getLatencySamples(), 0);
    EXPECT_FALSE(processor->supportsDoublePrecisionProcessing());
    EXPECT_EQ(processor->getBypassParameter(), nullptr);

    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    // Indices outside the single program (-1, 1 and 1000) are included. Setting or renaming any of
    // them leaves program 0 current, and every program name stays empty.
    for (int index : {-1, 0, 1, 1000})
    {
        processor->setCurrentProgram(index);
        processor->changeProgramName(index, "renamed");
        EXPECT_EQ(processor->getProgramName(index), "") << index;
        EXPECT_EQ(processor->getCurrentProgram(), 0);
    }

    // The name does not change once the processor has been prepared.
    processor->prepareToPlay(48000.0, 512);
    EXPECT_EQ(processor->getName(), "Corvale");
}

TEST(Processor, MakesAnEditorOnItself)
{
    TWCorvaleAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getAudioProcessor(), &processor);
}

} // namespace
