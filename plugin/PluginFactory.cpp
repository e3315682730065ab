#include "processor/TWCorvaleAudioProcessor.h"

// The framework's adapter calls this to make each instance's processor; the
// caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TWCorvaleAudioProcessor();
}
