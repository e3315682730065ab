// The processor's state restore (setStateInformation), with its own save as
// the oracle. One processor is reused; before every input it is brought back
// to known values by restoring a save of them.
//
// Invariants checked for every input:
// - bytes that hold no parameter document (the framework's reader finds no
//   XML, or its root is not the parameter tree) leave every value as it was;
// - after any input every value is finite and within 0..100, and a
//   parameter that no child of the document names keeps its value;
// - the save made after the restore restores, into a second processor, to
//   the same values, and saves there to the same bytes; restoring it again
//   into the first processor changes nothing.
//
// Seeds: CORVALE_FUZZ_WRITE_SEEDS=<dir> corvale_fuzz_processor_state writes
// saves of a few settings (defaults, the reset values, the extremes, values
// off the 0.01 grid) into <dir>; corpus/processor_state holds them.

#include "FuzzSupport.h"

#include "processor/Parameters.h"
#include "processor/TWCorvaleAudioProcessor.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace juce
{
// The framework's own dispatch of one pending message (Linux message loop).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using corvale::fuzz::Bytes;
using corvale::fuzz::require;
using Values = std::array<float, 4>;

const std::array<const juce::String*, 4> parameterIDs{&lowCleanParamID, &midCleanParamID, &highCleanParamID,
                                                      &mixParamID};

Values valuesOf(TWCorvaleAudioProcessor& processor)
{
    Values values{};
    for (std::size_t i = 0; i < parameterIDs.size(); ++i)
        values[i] = processor.apvts.getRawParameterValue(*parameterIDs[i])->load();
    return values;
}

void setValues(TWCorvaleAudioProcessor& processor, const Values& values)
{
    for (std::size_t i = 0; i < parameterIDs.size(); ++i)
    {
        auto* parameter = processor.apvts.getParameter(*parameterIDs[i]);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(values[i]));
    }
}

juce::MemoryBlock saveOf(TWCorvaleAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void restore(TWCorvaleAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

std::string describe(const Values& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += parameterIDs[i]->toStdString() + "=" + std::to_string(values[i]) + " ";
    return text;
}

// A save's text, with bytes outside printable ASCII in hexadecimal.
std::string text(const juce::MemoryBlock& block)
{
    std::string out;
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    for (std::size_t i = 8; i < block.getSize(); ++i)
    {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", bytes[i]);
        out += bytes[i] >= 0x20 && bytes[i] < 0x7f ? std::string(1, static_cast<char>(bytes[i])) : escaped;
    }
    return out;
}

// The values every input starts from, and different ones for the second
// processor, so that a save that leaves a parameter out cannot pass.
constexpr Values startValues{12.5f, 37.25f, 62.75f, 80.0f};
constexpr Values witnessValues{99.0f, 98.0f, 97.0f, 1.0f};

struct Fuzzer
{
    Fuzzer()
    {
        setValues(processor, startValues);
        start = saveOf(processor);
        setValues(witness, witnessValues);
        witnessStart = saveOf(witness);
    }

    void writeSeeds(const corvale::fuzz::SeedWriter& seeds)
    {
        const std::pair<const char*, Values> settings[] = {
            {"defaults", {0.0f, 0.0f, 0.0f, 100.0f}},
            {"start", startValues},
            {"extremes", {100.0f, 0.0f, 100.0f, 0.0f}},
            {"fine", {0.01f, 33.33f, 99.99f, 50.5f}},
        };
        for (const auto& [name, values] : settings)
        {
            TWCorvaleAudioProcessor source;
            setValues(source, values);
            const auto block = saveOf(source);
            const auto* data = static_cast<const std::uint8_t*>(block.getData());
            seeds.write(name, Bytes(data, data + block.getSize()));
        }
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        // The parameter tree's timer posts messages; they are handled here,
        // as a host's message thread would.
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }

        restore(processor, start);
        const Values before = valuesOf(processor);
        require(before == startValues && saveOf(processor) == start, "reset to the start values");

        const int sizeInBytes = static_cast<int>(size);
        processor.setStateInformation(data, sizeInBytes);
        const Values after = valuesOf(processor);

        for (std::size_t i = 0; i < after.size(); ++i)
            require(std::isfinite(after[i]) && after[i] >= 0.0f && after[i] <= 100.0f,
                    "value in range after restore: " + describe(after));

        // When values changed, what the framework's reader makes of the
        // bytes decides which ones may have. (Bytes the processor refuses
        // are not parsed here: some would never let the parser return.)
        const auto xml =
            after == before ? nullptr : juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
        if (after != before && (xml == nullptr || !xml->hasTagName("PARAMETERS")))
        {
            require(false, "bytes without a parameter document changed values: " + describe(after));
        }
        else if (xml != nullptr)
        {
            const auto tree = juce::ValueTree::fromXml(*xml);
            for (std::size_t i = 0; i < parameterIDs.size(); ++i)
            {
                bool named = false;
                const juce::var id{*parameterIDs[i]};
                for (const auto& child : tree)
                    named = named || child.getProperty("id") == id;
                require(named || after[i] == before[i],
                        "a parameter no child names changed: " + describe(after));
            }
        }

        // The save after the restore is the oracle.
        const auto saved = saveOf(processor);
        restore(witness, witnessStart);
        restore(witness, saved);
        require(valuesOf(witness) == after, "the save restores elsewhere to other values: " +
                                                describe(valuesOf(witness)) + "\n" + text(saved));
        require(saveOf(witness) == saved, "the save, restored elsewhere, saves other bytes:\n" + text(saved) +
                                              "\n" + text(saveOf(witness)));
        restore(processor, saved);
        require(valuesOf(processor) == after,
                "restoring the save changed values: " + describe(valuesOf(processor)));
    }

    juce::ScopedJuceInitialiser_GUI framework;
    TWCorvaleAudioProcessor processor;
    TWCorvaleAudioProcessor witness;
    juce::MemoryBlock start;
    juce::MemoryBlock witnessStart;
};

} // namespace

CORVALE_FUZZ_TARGET(Fuzzer)
