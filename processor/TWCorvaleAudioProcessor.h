#pragma once

#include "processor/LatestValueExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// The plug-in's audio processor: three fixed peak cuts (60, 250 and 500 Hz)
// in series on each of one or two channels, a dry/wet mix and a make-up gain
// that grows with the depth of the cuts.
//
// Threads: processBlock runs on the audio thread and never allocates, locks
// or changes a reference count. Parameter changes arrive on any thread; the
// thread that makes one designs the new cut coefficients (designers are
// serialised by their own mutex) and publishes them through a lock-free
// exchange, from which processBlock takes the newest set at the start of a
// block and copies it into the three coefficient objects. Those objects are
// made once, second order, each shared by both channels of its band, and
// never replaced.
class TWCorvaleAudioProcessor : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    TWCorvaleAudioProcessor();
    ~TWCorvaleAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // The parameter tree; the editor binds its knobs to it.
    juce::AudioProcessorValueTreeState apvts;

    static constexpr int numBands = 3;
    static constexpr int maxChannels = 2;
    static constexpr std::array<float, numBands> bandCentres{60.0f, 250.0f, 500.0f};
    static constexpr float cutQ = 0.8f;
    static constexpr float fullCutDecibels = 18.0f;
    static constexpr float makeUpDecibelsPerBand = 0.15f;

    // The limit on a channel's samples at the end of a block, into and out of
    // each of its cuts, for the cuts to keep their state: the sum of their
    // magnitudes over the block's last two samples. Audio never comes near it
    // (it lies some 600 dB above full scale). A second-order cut's state after a
    // sample is made of that sample's and the one before's input and output
    // times coefficients below 2, so within the limit each state stays below
    // 6e30, and the cuts' ringing from there (at most a few thousand times the
    // state, at any rate up to 192 kHz) stays far below the float range: the
    // following blocks cannot overflow on what the state carries.
    static constexpr float cutStateLimit = 1e30f;

    // Largest state text parsed, and most markup tags in it: a valid state is
    // about 200 bytes with six tags. Bounding the tags bounds the parser's
    // recursion depth.
    static constexpr int maxStateTextBytes = 64 * 1024;
    static constexpr int maxStateTags = 256;

private:
    // Normalised second-order coefficients b0, b1, b2, a1, a2 (a0 = 1), laid
    // out as the framework's coefficient objects store them.
    using BandCoefficients = std::array<float, 5>;
    using CutDesign = std::array<BandCoefficients, numBands>;

    void updateParameters();
    void updateFilters(); // designer mutex held
    void takeNewestCoefficients() noexcept;

    template <int NumChannels>
    void processChannels(float* const* channels, int numSamples, float mix) noexcept;

    // The tree's current plain values of lowClean, midClean, highClean and
    // mix (getRawParameterValue), looked up once.
    std::array<std::atomic<float>*, 4> parameterValues{};

    std::atomic<float> currentSampleRate{44100.0f};
    std::atomic<float> lowCleanAmount{0.0f};
    std::atomic<float> midCleanAmount{0.0f};
    std::atomic<float> highCleanAmount{0.0f};
    std::atomic<float> mixAmount{100.0f};

    // Element band * 2 + channel.
    std::array<juce::dsp::IIR::Filter<float>, numBands * maxChannels> cutFilters;
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numBands> bandCoefficients;

    std::mutex designerMutex;
    LatestValueExchange<CutDesign> publishedDesigns;

    // The make-up gain and the amounts it was last computed from; audio
    // thread only.
    struct MakeUpGain
    {
        // Recomputed only when an amount changed, which gives the same gain
        // as computing it for every sample.
        float forAmounts(float low, float mid, float high) noexcept
        {
            if (low != amounts[0] || mid != amounts[1] || high != amounts[2])
                recompute(low, mid, high);
            return gain;
        }
        void recompute(float low, float mid, float high) noexcept;

        std::array<float, numBands> amounts{};
        float gain = 1.0f;
    };
    MakeUpGain makeUpGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TWCorvaleAudioProcessor)
};
