/*
 * Helpers for the processor tests. They set parameters by plain value the way a host would, read
 * them back from the tree, and measure the processor's gain at one frequency from a steady sine.
 * They also compute the gain the filter designs promise, so a test can compare the measured gain
 * with it. designedGain rebuilds the three peak cuts, the mix and the make-up gain from Settings
 * on its own, without the processor's state.
 */
#include "ProcessorTestSupport.h"

#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace corvale::test
{

void setParameter(juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    // Searches the parameters by paramID and converts the plain value to normalised.
    // setValueNotifyingHost then clamps and snaps it as a host change would be. An unknown id
    // fails the test and changes nothing.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            ranged && ranged->paramID == id)
        {
            ranged->setValueNotifyingHost(ranged->convertTo0to1(plainValue));
            return;
        }
    ADD_FAILURE() << "no parameter " << id;
}

void apply(TWCorvaleAudioProcessor& processor, const Settings& settings)
{
    setParameter(processor, lowCleanParamID, settings.low);
    setParameter(processor, midCleanParamID, settings.mid);
    setParameter(processor, highCleanParamID, settings.high);
    setParameter(processor, mixParamID, settings.mix);
}

float parameterValue(TWCorvaleAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue(id)->load();
}

double amplitudeAt(const float* samples, int count, double frequency, double sampleRate)
{
    double sine = 0.0, cosine = 0.0;
    for (int n = 0; n < count; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate;
        sine += samples[n] * std::sin(phase);
        cosine += samples[n] * std::cos(phase);
    }
    return 2.0 * std::sqrt(sine * sine + cosine * cosine) / count;
}

std::array<double, 2> measureGain(TWCorvaleAudioProcessor& processor, double sampleRate, double frequency,
                                  int numChannels, int blockSize)
{
    constexpr double amplitude = 0.5;
    // At 48 kHz, measured is 48000 samples and total is 72000. The first half second lets the
    // filters settle, and only the last second is measured.
    const int measured = static_cast<int>(sampleRate); // one second: whole periods of whole-Hz tones
    const int total = measured + static_cast<int>(sampleRate / 2);

    juce::AudioBuffer<float> output(numChannels, total);
    for (int n = 0; n < total; ++n)
    {
        const auto x = static_cast<float>(
            amplitude * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate));
        for (int c = 0; c < numChannels; ++c)
            output.setSample(c, n, x);
    }

    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        // This buffer refers to the output's channels from start, so processBlock filters the
        // signal in place, block by block. The last block is shorter whenever blockSize does not
        // divide total.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), numChannels, start,
                                       std::min(blockSize, total - start));
        processor.processBlock(block, midi);
    }

    std::array<double, 2> gains{};
    for (int c = 0; c < numChannels; ++c)
        gains[static_cast<std::size_t>(c)] =
            amplitudeAt(output.getReadPointer(c, total - measured), measured, frequency, sampleRate) /
            amplitude;
    return gains;
}

float makeUpGain(const Settings& settings)
{
    // Each band at full amount adds 0.15 dB, so all three at 100 give 0.45 dB, about ×1.053. Low
    // alone at 100 gives 0.15 dB, about ×1.017.
    const float decibels =
        settings.low / 100.0f * 0.15f + settings.mid / 100.0f * 0.15f + settings.high / 100.0f * 0.15f;
    return juce::Decibels::decibelsToGain(decibels);
}

double designedGain(double sampleRate, const Settings& settings, double frequency)
{
    const std::array<float, 3> centres{60.0f, 250.0f, 500.0f};
    const std::array<float, 3> amounts{settings.low, settings.mid, settings.high};
    const std::complex<double> z1 =
        std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate); // z^-1

    std::complex<double> cuts = 1.0;
    for (std::size_t band = 0; band < 3; ++band)
    {
        // A band's cut is amount/100 × 18 dB below unity, so an amount of 100 means −18 dB and 0
        // means a flat filter.
        const float gain = juce::Decibels::decibelsToGain(0.0f - amounts[band] / 100.0f * 18.0f);
        const juce::dsp::IIR::Coefficients<float> design(
            juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(sampleRate, centres[band], 0.8f, gain));
        // The five raw values are b0, b1, b2, a1, a2, with a0 already divided out. Each biquad is
        // evaluated on the unit circle at z⁻¹ = e^(−jω), and the three responses multiply because
        // the cuts run in series.
        const float* raw = design.getRawCoefficients();
        const std::array<double, 5> c{raw[0], raw[1], raw[2], raw[3], raw[4]};
        cuts *= (c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 + c[3] * z1 + c[4] * z1 * z1);
    }
    const double mix = settings.mix / 100.0;
    // The dry path (1) and the cuts are mixed as complex values, so phase counts. Mix 0 gives 1,
    // and at mix 0.5 a cut response of 0.5 gives 0.75. The make-up gain then scales the result.
    return std::abs(1.0 + (cuts - 1.0) * mix) * makeUpGain(settings);
}

} // namespace corvale::test
