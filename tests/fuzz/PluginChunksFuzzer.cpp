// The real plug-in's chunk operations through the host stand-in. The first
// input byte picks one of the chunk ids the plug-in lists ('elck', the
// controls, and 'juce', the processor's state), the rest is the chunk's
// data. Corvale.aaxdll is loaded once; its one stereo instance is reused and,
// before every input, brought back to known values by restoring chunks
// saved at those values.
//
// Invariants checked for every input:
// - afterwards every parameter's normalised value is finite and within
//   0..1, and a short block of audio comes out finite;
// - a refused chunk (an error answer) and data that plainly holds no chunk of
//   that kind (no controls header; no state header) leave every value as it
//   was; a parameter whose controls entry is not in the data keeps its value;
// - the chunks saved after the restore compare equal with the instance and
//   restore, from the start values, to the same values.
//
// Seeds: CORVALE_FUZZ_WRITE_SEEDS=<dir> corvale_fuzz_plugin_chunks writes
// each chunk the plug-in saves at a few settings, behind its selector byte,
// into <dir>; corpus/plugin_chunks holds them.

#include "FuzzSupport.h"

#include "AAX_CEffectParameters.h"
#include "Host.h"
#include "HostSession.h"
#include "PluginInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
using corvale::fuzz::Bytes;
using corvale::fuzz::require;
using corvale::host::SavedChunk;
using Values = std::map<std::string, double>;

constexpr AAX_CTypeID kStateChunkID = 0x6A756365; // 'juce'
constexpr std::uint32_t kStateMagic = 0x21324356; // the framework's binary XML
constexpr double kAnsweredPrecision = 1.5e-6;     // the host answers with six decimals

std::string describe(const Values& values)
{
    std::string text;
    for (const auto& [id, value] : values)
        text += id + "=" + std::to_string(value) + " ";
    return text;
}

// Whether the data may hold a double entry of that name, which a float
// parameter's value comes from: "d", one more byte, the name and its zero
// byte, anywhere in the data. The reader takes an entry's type from the
// prefix's first letter alone, but a chunk whose prefix is not that letter
// and '_' is malformed and refused whole; only "d_<name>" at the start of an
// entry can change the value. This looser test (any second byte, any place)
// holds for every chunk that can.
bool holdsDoubleEntry(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const std::string text = name + std::string(1, '\0');
    const auto* end = data + size;
    for (auto* at = std::search(data, end, text.begin(), text.end()); at != end;
         at = std::search(at + 1, end, text.begin(), text.end()))
        if (at - data >= 2 && at[-2] == 'd')
            return true;
    return false;
}

bool close(const Values& a, const Values& b)
{
    for (const auto& [id, value] : a)
        if (!(std::fabs(value - b.at(id)) <= kAnsweredPrecision))
            return false;
    return a.size() == b.size();
}

struct Fuzzer
{
    Fuzzer()
    {
        require(session.startup() == 0 && session.registerPlugin() == 0, "the plug-in registers");
        instancePtr = std::make_unique<corvale::host::PluginInstance>(session, 2, 48000.0f);
        require(instance().initialize() == AAX_SUCCESS, "the instance initialises");
        ids = instance().parameterIDs();
        chunkIDs = instance().chunkIDs();
        require(!chunkIDs.empty(), "the plug-in lists chunks");

        const double values[] = {0.125, 0.375, 0.625, 0.8, 0.0};
        for (std::size_t i = 0; i < ids.size(); ++i)
            instance().setNormalized(ids[i], values[i % std::size(values)]);
        for (const auto id : chunkIDs)
        {
            starts.push_back(instance().effect().saveChunk(id));
            require(starts.back().result == AAX_SUCCESS, "the start values save");
        }
        startValues = valuesNow();
    }

    Values valuesNow() const
    {
        Values values;
        for (const auto& id : ids)
            values[id] = instance().normalized(id);
        return values;
    }

    void restoreAll(const std::vector<SavedChunk>& chunks)
    {
        require(instance().restoreChunks(chunks) == AAX_SUCCESS, "the saved chunks restore");
    }

    void reset()
    {
        // The framework's pending messages are handled on this thread, as
        // the host's timer does.
        instance().effect()->TimerWakeup();
        restoreAll(starts);
        instance().effect().clearCallLog();
        require(close(valuesNow(), startValues), "reset to the start values: " + describe(valuesNow()));
    }

    void checkAudio()
    {
        constexpr int32_t frames = 32;
        float in[2][frames];
        float out[2][frames];
        for (int32_t i = 0; i < frames; ++i)
            in[0][i] = in[1][i] = (i % 2 == 0 ? 0.5f : -0.5f);
        const float* inputs[2] = {in[0], in[1]};
        float* outputs[2] = {out[0], out[1]};
        instance().process(inputs, outputs, frames);
        for (const auto& channel : out)
            for (const float sample : channel)
                require(std::isfinite(sample), "finite audio after a restore");
    }

    void writeSeeds(const corvale::fuzz::SeedWriter& seeds)
    {
        const auto saveAll = [&](const std::string& name)
        {
            for (std::size_t i = 0; i < chunkIDs.size(); ++i)
            {
                const auto chunk = instance().effect().saveChunk(chunkIDs[i]);
                Bytes bytes{static_cast<std::uint8_t>(i)};
                const auto data = chunk.data();
                bytes.insert(bytes.end(), data.begin(), data.end());
                seeds.write(name + "-" + std::to_string(i), bytes);
            }
        };
        saveAll("start");
        for (const auto& id : ids)
            instance().setNormalized(id, 1.0);
        saveAll("ones");
        for (const auto& id : ids)
            instance().setNormalized(id, 0.0);
        saveAll("zeros");
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        if (size == 0)
            return;
        const std::size_t which = data[0] % chunkIDs.size();
        const AAX_CTypeID chunkID = chunkIDs[which];
        ++data;
        --size;
        SavedChunk chunk(size);
        chunk.record()->fSize = static_cast<int32_t>(size);
        chunk.record()->fChunkID = chunkID;
        if (size > 0)
            std::memcpy(chunk.record()->fData, data, size);

        reset();
        const Values before = valuesNow();
        const AAX_Result result = instance().restoreChunk(chunk);
        const Values after = valuesNow();

        for (const auto& [id, value] : after)
            require(std::isfinite(value) && value >= 0.0 && value <= 1.0,
                    "values finite and in range: " + describe(after));
        checkAudio();

        const bool controlsHeader = size > 4 && std::all_of(data, data + 4, [](auto b) { return b == 1; });
        std::uint32_t magic = 0;
        if (size >= 4)
            std::memcpy(&magic, data, sizeof magic);
        const bool stateHeader = size > 8 && magic == kStateMagic;
        if (result != AAX_SUCCESS || (chunkID == AAX_ControlsChunkID && !controlsHeader) ||
            (chunkID == kStateChunkID && !stateHeader))
            require(after == before, "a refused chunk changed values: " + describe(after));
        if (chunkID == AAX_ControlsChunkID)
            for (const auto& id : ids)
                require(after.at(id) == before.at(id) || holdsDoubleEntry(data, size, id),
                        id + " changed without an entry in the data: " + describe(after));

        // The chunks saved after the restore are the oracle.
        std::vector<SavedChunk> saved;
        for (const auto id : chunkIDs)
        {
            saved.push_back(instance().effect().saveChunk(id));
            require(saved.back().result == AAX_SUCCESS, "every chunk saves after any restore");
            AAX_CBoolean equal = 0;
            require(instance().effect()->CompareActiveChunk(saved.back().record(), &equal) == AAX_SUCCESS &&
                        equal == 1,
                    "a saved chunk compares equal");
        }
        reset();
        restoreAll(saved);
        require(close(valuesNow(), after), "the saved chunks restore to other values: " +
                                               describe(valuesNow()) + " instead of " + describe(after));
    }

    corvale::host::Host host;
    corvale::host::HostSession session{host, CORVALE_PLUGIN_AAXDLL};
    std::unique_ptr<corvale::host::PluginInstance> instancePtr;
    corvale::host::PluginInstance& instance() const { return *instancePtr; }
    std::vector<std::string> ids;
    std::vector<AAX_CTypeID> chunkIDs;
    std::vector<SavedChunk> starts;
    Values startValues;
};

} // namespace

CORVALE_FUZZ_TARGET(Fuzzer)
