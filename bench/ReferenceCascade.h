#pragma once

#include <array>

// The floor for the processor's algorithm: a plain hand-written cascade of
// the same three peak biquads (transposed direct form II, single precision),
// the dry/wet mix and the make-up gain, with nothing else around it.
class ReferenceCascade
{
public:
    // Designs the three cuts and the make-up gain for amounts 0..100.
    void design(double sampleRate, const std::array<float, 3>& amounts, float mixAmount);

    // Processes one or two channels in place.
    void process(float* const* channels, int numChannels, int numSamples) noexcept;

private:
    struct Biquad
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    std::array<Biquad, 3> bands{};
    std::array<std::array<std::array<float, 2>, 3>, 2> state{}; // [channel][band][s1, s2]
    float mix = 1.0f;
    float gain = 1.0f;
};
