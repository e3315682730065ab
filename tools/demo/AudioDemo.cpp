#include "DemoSteps.h"

#include "processor/Parameters.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int seconds = 4;
constexpr int numSamples = static_cast<int>(sampleRate) * seconds;
constexpr int blockSize = 512;
constexpr std::array<double, 4> toneFrequencies{60.0, 250.0, 500.0, 1000.0};
constexpr double toneAmplitude = 0.2;

struct Setting
{
    const char* fileName;
    float low, mid, high, mix;
};

constexpr Setting settings[] = {
    {"all-0", 0, 0, 0, 100},
    {"low-100", 100, 0, 0, 100},
    {"mid-100", 0, 100, 0, 100},
    {"high-100", 0, 0, 100, 100},
    {"all-50", 50, 50, 50, 100},
    {"all-100", 100, 100, 100, 100},
    {"all-100-mix-50", 100, 100, 100, 50},
    {"all-100-mix-0", 100, 100, 100, 0},
};

juce::AudioBuffer<float> makeTestSignal()
{
    juce::AudioBuffer<float> signal(2, numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        double x = 0.0;
        for (double f : toneFrequencies)
            x += toneAmplitude * std::sin(2.0 * juce::MathConstants<double>::pi * f * n / sampleRate);
        signal.setSample(0, n, static_cast<float>(x));
        signal.setSample(1, n, static_cast<float>(x));
    }
    return signal;
}

void setPlain(TWCorvaleAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

juce::AudioBuffer<float> render(const juce::AudioBuffer<float>& input, const Setting& setting)
{
    TWCorvaleAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    setPlain(processor, lowCleanParamID, setting.low);
    setPlain(processor, midCleanParamID, setting.mid);
    setPlain(processor, highCleanParamID, setting.high);
    setPlain(processor, mixParamID, setting.mix);

    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start,
                                       std::min(blockSize, numSamples - start));
        processor.processBlock(block, midi);
    }
    return output;
}

// Amplitude of the tone at frequency over the last two seconds (whole
// periods of every tone, so the tones do not leak into each other).
double toneAmplitudeIn(const juce::AudioBuffer<float>& signal, double frequency)
{
    const int count = static_cast<int>(sampleRate) * 2;
    const float* samples = signal.getReadPointer(0, numSamples - count);
    double sine = 0.0, cosine = 0.0;
    for (int n = 0; n < count; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate;
        sine += samples[n] * std::sin(phase);
        cosine += samples[n] * std::cos(phase);
    }
    return 2.0 * std::sqrt(sine * sine + cosine * cosine) / count;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& signal)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer(signal, 0, signal.getNumSamples());
}

} // namespace

bool renderAudioDemo(const juce::File& outputDirectory)
{
    const auto input = makeTestSignal();
    if (!writeWav(outputDirectory.getChildFile("input.wav"), input))
    {
        std::fprintf(stderr, "cannot write input.wav\n");
        return false;
    }

    std::printf("Attenuation in dB of each tone, stereo 48 kHz, %d s (files in %s)\n\n", seconds,
                outputDirectory.getFullPathName().toRawUTF8());
    std::printf("%-20s %5s %5s %5s %5s %9s %9s %9s %9s\n", "file", "low", "mid", "high", "mix", "60 Hz",
                "250 Hz", "500 Hz", "1000 Hz");

    for (const auto& setting : settings)
    {
        const auto output = render(input, setting);
        const auto name = juce::String(setting.fileName) + ".wav";
        if (!writeWav(outputDirectory.getChildFile(name), output))
        {
            std::fprintf(stderr, "cannot write %s\n", name.toRawUTF8());
            return false;
        }

        std::printf("%-20s %5.0f %5.0f %5.0f %5.0f", name.toRawUTF8(), setting.low, setting.mid, setting.high,
                    setting.mix);
        for (double f : toneFrequencies)
            std::printf(" %9.2f", 20.0 * std::log10(toneAmplitudeIn(output, f) / toneAmplitudeIn(input, f)));
        std::printf("\n");
    }
    return true;
}
