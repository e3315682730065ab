#pragma once

#include "processor/TWCorvaleAudioProcessor.h"

#include <array>

namespace corvale::test
{

struct Settings
{
    float low = 0.0f;
    float mid = 0.0f;
    float high = 0.0f;
    float mix = 100.0f;
};

// Sets a parameter's plain value (0..100) as a host or knob would.
void setParameter(juce::AudioProcessor& processor, const juce::String& id, float plainValue);
void apply(TWCorvaleAudioProcessor& processor, const Settings& settings);

// Plain value of a parameter as the processor's tree holds it.
float parameterValue(TWCorvaleAudioProcessor& processor, const juce::String& id);

// Feeds a sine of amplitude 0.5 at the given frequency to every channel, in
// blocks of blockSize, until the filters have settled, and answers each
// channel's output amplitude divided by the input amplitude.
std::array<double, 2> measureGain(TWCorvaleAudioProcessor& processor, double sampleRate, double frequency,
                                  int numChannels = 2, int blockSize = 512);

// Amplitude of the component at frequency in samples[0..count), which must
// hold a whole number of its periods or many of them.
double amplitudeAt(const float* samples, int count, double frequency, double sampleRate);

// The gain the designs promise at frequency: the three peak cuts made by the
// framework's own coefficient objects, the mix and the make-up gain.
double designedGain(double sampleRate, const Settings& settings, double frequency);

// The make-up gain factor for the three cut amounts.
float makeUpGain(const Settings& settings);

} // namespace corvale::test
