/*
 * Produces the demo's test signal and measures renderings of it. makeTestSignal sums four equal
 * sines into identical left and right channels, and writeWav stores them as 24-bit stereo WAV.
 * measureRenderedFiles reads that input back together with one rendered file per entry of
 * settings. Each tone's level comes from correlating channel 0 over the last two seconds with a
 * sine and a cosine at the tone's frequency, and the table prints output over input in decibels.
 * Every file must hold exactly numSamples frames.
 */
#include "DemoSteps.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int seconds = 4;
// 192000 frames: four seconds at 48 kHz.
constexpr int numSamples = static_cast<int>(sampleRate) * seconds;
constexpr std::array<double, 4> toneFrequencies{60.0, 250.0, 500.0, 1000.0};
// Four tones at 0.2 sum to at most 0.8, so the signal stays below full scale.
constexpr double toneAmplitude = 0.2;

// A setting of the four parameters and the file it is rendered to.
struct Setting
{
    const char* fileName;
    float low, mid, high, mix;
};

// printSettings prints each fileName, and measureRenderedFiles reads it back as fileName.wav, so
// both steps walk this one list.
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

// Amplitude of the tone at frequency over the last two seconds (whole
// periods of every tone, so the tones do not leak into each other).
double toneAmplitudeIn(const juce::AudioBuffer<float>& signal, double frequency)
{
    // 96000 samples from frame 96000 on: 60 Hz completes 120 periods there, and each other tone a
    // whole number too.
    const int count = static_cast<int>(sampleRate) * 2;
    const float* samples = signal.getReadPointer(0, numSamples - count);
    double sine = 0.0, cosine = 0.0;
    for (int n = 0; n < count; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate;
        sine += samples[n] * std::sin(phase);
        cosine += samples[n] * std::cos(phase);
    }
    // For a sine of amplitude A both sums together reach A * count / 2, so this returns A; a tone
    // at 0.02 in a rendering of the input's 0.2 prints -20.00 dB.
    return 2.0 * std::sqrt(sine * sine + cosine * cosine) / count;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& signal)
{
    // Deleted first because a JUCE file output stream writes after any contents already in the
    // file.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, 2, 24, {}, 0));
    // When no writer is made, the stream is still owned here and freed on return.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer(signal, 0, signal.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The stream is handed over with release; passing true has the format delete it if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    // A file of another length or without channels is refused, so a wrong or truncated rendering
    // fails instead of being measured.
    if (reader == nullptr || reader->lengthInSamples != numSamples || reader->numChannels < 1)
        return std::nullopt;
    juce::AudioBuffer<float> signal(static_cast<int>(reader->numChannels), numSamples);
    if (!reader->read(&signal, 0, numSamples, 0, true, true))
        return std::nullopt;
    return signal;
}

} // namespace

bool writeTestSignal(const juce::File& outputDirectory)
{
    const auto file = outputDirectory.getChildFile("input.wav");
    if (!writeWav(file, makeTestSignal()))
    {
        std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

void printSettings()
{
    for (const auto& setting : settings)
        std::printf("%s lowClean=%g midClean=%g highClean=%g mix=%g\n", setting.fileName, setting.low,
                    setting.mid, setting.high, setting.mix);
}

bool measureRenderedFiles(const juce::File& outputDirectory)
{
    const auto input = readWav(outputDirectory.getChildFile("input.wav"));
    if (!input)
    {
        std::fprintf(stderr, "cannot read the test signal in %s\n",
                     outputDirectory.getFullPathName().toRawUTF8());
        return false;
    }

    std::printf("Attenuation in dB of each tone, stereo 48 kHz, %d s (files in %s)\n\n", seconds,
                outputDirectory.getFullPathName().toRawUTF8());
    std::printf("%-20s %5s %5s %5s %5s %9s %9s %9s %9s\n", "file", "low", "mid", "high", "mix", "60 Hz",
                "250 Hz", "500 Hz", "1000 Hz");
    for (const auto& setting : settings)
    {
        const auto name = juce::String(setting.fileName) + ".wav";
        const auto output = readWav(outputDirectory.getChildFile(name));
        if (!output)
        {
            // A missing or mismatched file stops the table, leaving the rows already printed, and
            // answers false.
            std::fprintf(stderr, "cannot read %s as a rendering of the test signal\n", name.toRawUTF8());
            return false;
        }
        std::printf("%-20s %5.0f %5.0f %5.0f %5.0f", name.toRawUTF8(), setting.low, setting.mid, setting.high,
                    setting.mix);
        // Each column is 20 log10 of output over input amplitude for that tone; 0 dB means the
        // tone passed unchanged.
        for (double f : toneFrequencies)
            std::printf(" %9.2f",
                        20.0 * std::log10(toneAmplitudeIn(*output, f) / toneAmplitudeIn(*input, f)));
        std::printf("\n");
    }
    return true;
}
