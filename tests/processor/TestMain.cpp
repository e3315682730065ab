#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// The parameter tree runs a timer, which needs the framework's message
// support; it lives for the whole test run.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
