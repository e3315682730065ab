/*
 * Three peak filters in series at 60, 250 and 500 Hz with Q 0.8, then a dry/wet mix and a make-up
 * gain. design normalises each band's coefficients by a0 and stores them. process runs each
 * channel through the bands in transposed direct form II, carrying two state values per band from
 * block to block.
 */
#include "ReferenceCascade.h"

#include <juce_dsp/juce_dsp.h>

void ReferenceCascade::design(double sampleRate, const std::array<float, 3>& amounts, float mixAmount)
{
    constexpr std::array<float, 3> centres{60.0f, 250.0f, 500.0f};
    float makeUpDecibels = 0.0f;
    for (std::size_t k = 0; k < 3; ++k)
    {
        // An amount of 100 cuts 18 dB: 50 gives -9 dB, a gain of about 0.355.
        const float gainFactor = juce::Decibels::decibelsToGain(0.0f - amounts[k] / 100.0f * 18.0f);
        const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(sampleRate, centres[k], 0.8f,
                                                                                gainFactor);
        const float a0Inverse = 1.0f / c[3];
        // The array holds b0, b1, b2, a0, a1, a2; dividing by a0 leaves a0 implicit at 1.
        bands[k] = {c[0] * a0Inverse, c[1] * a0Inverse, c[2] * a0Inverse, c[4] * a0Inverse, c[5] * a0Inverse};
        // Make-up is 0.15 dB per 100 of amount, summed: amounts 60, 40 and 80 give 0.27 dB.
        makeUpDecibels += amounts[k] / 100.0f * 0.15f;
    }
    gain = juce::Decibels::decibelsToGain(makeUpDecibels);
    mix = mixAmount / 100.0f;
}

void ReferenceCascade::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto [l, m, h] = bands;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& s = state[static_cast<std::size_t>(c)];
        float l1 = s[0][0], l2 = s[0][1], m1 = s[1][0], m2 = s[1][1], h1 = s[2][0], h2 = s[2][1];
        float* data = channels[c];
        for (int n = 0; n < numSamples; ++n)
        {
            const float x = data[n];
            const float yl = l.b0 * x + l1;
            l1 = l.b1 * x - l.a1 * yl + l2;
            l2 = l.b2 * x - l.a2 * yl;
            const float ym = m.b0 * yl + m1;
            m1 = m.b1 * yl - m.a1 * ym + m2;
            m2 = m.b2 * yl - m.a2 * ym;
            const float yh = h.b0 * ym + h1;
            h1 = h.b1 * ym - h.a1 * yh + h2;
            h2 = h.b2 * ym - h.a2 * yh;
            data[n] = (x + (yh - x) * mix) * gain;
        }
        s = {{{l1, l2}, {m1, m2}, {h1, h2}}};
    }
}
