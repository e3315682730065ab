// The controls-chunk parser and the effect-parameters object's chunk
// operations, through our AAX library with the tests' small effect (four
// float parameters, the master bypass, and one parameter of each other
// value kind). The input is the data of a controls chunk 'elck'. One
// instance is reused; before every input it is brought back to known values
// by restoring a chunk of them.
//
// Invariants checked for every input:
// - the parser: data it reads into entries of known types writes out again
//   (GetChunkData) into data that reads back into the same entries;
// - SetChunk answers success or AAX_ERROR_MALFORMED_CHUNK; a chunk it takes
//   is exactly what the parser's writer writes for the entries read from it
//   (byte for byte), and one it refuses changes no value; afterwards every
//   float parameter is finite and within its range; one that no double entry
//   of its name holds keeps its value, and one that changed took the
//   (clamped) value of such an entry;
// - the chunk saved after the restore compares equal with the instance, and
//   restores, from the start values, to the same values;
// - the input read as values instead (each float parameter's normalised
//   value but the master bypass's, which the chunk leaves out, and the
//   int32, bool, double and string parameters' values): the chunk the
//   library saves of them is taken when fed back, from the start values,
//   and gives the same values. A good chunk wrongly refused fails here,
//   where the invariants above only see that a refusal changed nothing.
//
// Seeds: CORVALE_FUZZ_WRITE_SEEDS=<dir> corvale_fuzz_library_chunks writes
// saves of the effect at a few settings and data with an entry of every
// type into <dir>; corpus/library_chunks holds them.

#include "ControlsParserCheck.h"
#include "FuzzSupport.h"

#include "TestEffect.h"

#include "AAX_CChunkDataParser.h"
#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "EffectInstance.h"
#include "Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace
{
using corvale::fuzz::Bytes;
using corvale::fuzz::checkParserRoundTrip;
using corvale::fuzz::controlsChunkOf;
using corvale::fuzz::entriesWritten;
using corvale::fuzz::require;
using corvale::host::SavedChunk;

const char* const floatIDs[] = {"lowClean", "midClean", "highClean", "mix", AAX_MasterBypassParameterID};

struct Snapshot
{
    std::map<std::string, float> floats;
    int32_t int32Value = 0;
    bool boolValue = false;
    std::uint64_t doubleBits = 0;
    std::string stringValue;

    bool operator==(const Snapshot& other) const
    {
        return floats == other.floats && int32Value == other.int32Value && boolValue == other.boolValue &&
               doubleBits == other.doubleBits && stringValue == other.stringValue;
    }

    std::string describe() const
    {
        std::string text;
        for (const auto& [id, value] : floats)
            text += id + "=" + std::to_string(value) + " ";
        return text + "int32=" + std::to_string(int32Value) + " bool=" + std::to_string(boolValue) +
               " doubleBits=" + std::to_string(doubleBits) + " string=\"" + stringValue + "\"";
    }
};

struct Fuzzer
{
    Fuzzer()
    {
        AAX_CHostServices::Set(host.unknown());
        effect->extra = {int32Parameter, boolParameter, doubleParameter, stringParameter};
        require(instance.initialize() == AAX_SUCCESS, "the effect initialises");
        setStartValues();
        start = instance.saveChunk(AAX_ControlsChunkID);
        require(start.result == AAX_SUCCESS, "the start values save");
        startSnapshot = snapshot();
    }

    void setStartValues()
    {
        const double values[] = {0.125, 0.375, 0.625, 0.8, 1.0};
        for (std::size_t i = 0; i < std::size(floatIDs); ++i)
            instance->SetParameterNormalizedValue(floatIDs[i], values[i]);
        instance.answerSetValueRequests();
        int32Parameter->int32Value = -7;
        boolParameter->boolValue = true;
        doubleParameter->doubleValue = 2.5;
        stringParameter->stringValue = "start";
    }

    Snapshot snapshot()
    {
        Snapshot s;
        for (const char* id : floatIDs)
            s.floats[id] = effect->value(id);
        s.int32Value = int32Parameter->int32Value;
        s.boolValue = boolParameter->boolValue;
        std::memcpy(&s.doubleBits, &doubleParameter->doubleValue, sizeof s.doubleBits);
        s.stringValue = stringParameter->stringValue;
        return s;
    }

    AAX_Result restoreAny(const SavedChunk& chunk)
    {
        return instance.restoreChunk(AAX_ControlsChunkID, chunk);
    }

    void restore(const SavedChunk& chunk) { require(restoreAny(chunk) == AAX_SUCCESS, "SetChunk succeeds"); }

    void reset()
    {
        restore(start);
        instance.clearCallLog();
        for (auto* parameter : {int32Parameter, boolParameter, doubleParameter, stringParameter})
            parameter->sets.clear();
        require(snapshot() == startSnapshot, "reset to the start values: " + snapshot().describe());
    }

    void writeSeeds(const corvale::fuzz::SeedWriter& seeds)
    {
        const auto save = [&](const std::string& name)
        {
            const auto chunk = instance.saveChunk(AAX_ControlsChunkID);
            seeds.write(name, chunk.data());
        };
        save("start");
        for (const char* id : floatIDs)
            instance->SetParameterNormalizedValue(id, 0.0);
        instance.answerSetValueRequests();
        int32Parameter->int32Value = 0;
        boolParameter->boolValue = false;
        doubleParameter->doubleValue = 0.0;
        stringParameter->stringValue.clear();
        save("zeros");

        // One entry of every type, an entry without one, and a string.
        const Bytes everyType = {
            1,    1,    1,   1,                                                 // header
            'f',  '_',  'm', 'i', 'x',  0,    0,   0,   0x3f, 0x00, 0x00, 0x00, // float 0.5
            's',  '_',  'a', 0,   0x12, 0x34, 0,   0,                           // int16
            'l',  '_',  'i', 'n', 't',  '3',  '2', 0,   0xff, 0xff, 0xff, 0xf9, // int32 -7
            'd',  '_',  'l', 'o', 'w',  'C',  'l', 'e', 'a',  'n',  0,    0,    // double 0.25
            0x3f, 0xd0, 0,   0,   0,    0,    0,   0,   'x',  '_',  'y',  0,    // no type
            'r',  '_',  's', 't', 'r',  'i',  'n', 'g', 0,    0,    0,    0,    // string "text"
            't',  'e',  'x', 't', 0,    0,    0,   0};
        seeds.write("every-type", everyType);
    }

    // The input's bytes as values for every parameter, taken in order; what
    // runs out reads as zeros. A float beyond the range is clamped. A double
    // that is no finite number is not restored from a chunk (the instance
    // keeps its own), so none is set.
    void setValuesFrom(const std::uint8_t* data, std::size_t size)
    {
        std::size_t at = 0;
        const auto take = [&](auto& value)
        {
            std::memset(&value, 0, sizeof value);
            const std::size_t count = std::min(sizeof value, size - at);
            std::memcpy(&value, data + at, count);
            at += count;
        };
        for (const char* id : floatIDs)
        {
            // The master bypass is left out of the chunk, and so out of reset.
            if (std::strcmp(id, AAX_MasterBypassParameterID) == 0)
                continue;
            double value = 0.0;
            take(value);
            instance->SetParameterNormalizedValue(id, std::isfinite(value) ? value : 0.5);
        }
        instance.answerSetValueRequests();
        take(int32Parameter->int32Value);
        std::uint8_t flag = 0;
        take(flag);
        boolParameter->boolValue = (flag & 1) != 0;
        double value = 0.0;
        take(value);
        doubleParameter->doubleValue = std::isfinite(value) ? value : 0.5;
        const auto* text = reinterpret_cast<const char*>(data + at);
        stringParameter->stringValue.assign(text, std::find(text, text + (size - at), '\0'));
    }

    void checkOwnChunkRestores(const std::uint8_t* data, std::size_t size)
    {
        reset();
        setValuesFrom(data, size);
        const Snapshot expected = snapshot();
        const SavedChunk saved = instance.saveChunk(AAX_ControlsChunkID);
        require(saved.result == AAX_SUCCESS, "the chunk saves at any values");
        reset();
        require(restoreAny(saved) == AAX_SUCCESS,
                "a chunk the library saved is taken: " + expected.describe());
        require(snapshot() == expected, "a chunk the library saved restores to other values: " +
                                            snapshot().describe() + " instead of " + expected.describe());
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        checkOwnChunkRestores(data, size);

        const SavedChunk chunk = controlsChunkOf(data, size);
        checkParserRoundTrip(chunk);

        reset();
        const Snapshot before = snapshot();
        const AAX_Result result = restoreAny(chunk);
        const Snapshot after = snapshot();

        require(result == AAX_SUCCESS || result == AAX_ERROR_MALFORMED_CHUNK,
                "SetChunk takes the chunk or refuses it as malformed: " + std::to_string(result));
        AAX_CChunkDataParser entries;
        entries.LoadChunk(chunk.record());
        if (result == AAX_SUCCESS)
            require(entriesWritten(entries) == chunk.data(),
                    "a chunk SetChunk takes writes back byte for byte from its entries");
        else
            require(after == before, "a refused chunk changed values: " + after.describe());
        for (const char* id : floatIDs)
        {
            const float value = after.floats.at(id);
            require(std::isfinite(value) && value >= 0.0f && value <= 1.0f,
                    "float parameters finite and in range: " + after.describe());
            if (value == before.floats.at(id))
                continue;
            bool fromAnEntry = false;
            for (int32_t i = 0; i < entries.NumberOfEntries(); ++i)
            {
                const auto& entry = entries.Entry(i);
                if (entry.mDataType != AAX_CChunkDataParser::eDataType_Double || !(entry.mDataName == id))
                    continue;
                double stored = 0.0;
                std::memcpy(&stored, &entry.mValue, sizeof stored);
                const float clamped = std::fmin(1.0f, std::fmax(0.0f, static_cast<float>(stored)));
                fromAnEntry = fromAnEntry || (!std::isnan(stored) && std::fabs(clamped - value) <= 1e-6f);
            }
            require(fromAnEntry, std::string("parameter ") + id +
                                     " changed to a value no double entry holds: " + after.describe());
        }

        // The save after the restore is the oracle.
        const SavedChunk saved = instance.saveChunk(AAX_ControlsChunkID);
        require(saved.result == AAX_SUCCESS, "the chunk saves after any restore");
        AAX_CBoolean equal = 0;
        require(instance->CompareActiveChunk(saved.record(), &equal) == AAX_SUCCESS && equal == 1,
                "the saved chunk compares equal");
        reset();
        restore(saved);
        require(snapshot() == after, "the saved chunk restores to other values: " + snapshot().describe() +
                                         " instead of " + after.describe());
    }

    corvale::host::Host host;
    TestEffect* effect = new TestEffect; // the host's instance holds and deletes it
    KindParameter* int32Parameter = new KindParameter("int32", KindParameter::kInt32);
    KindParameter* boolParameter = new KindParameter("bool", KindParameter::kBool);
    KindParameter* doubleParameter = new KindParameter("double", KindParameter::kDouble);
    KindParameter* stringParameter = new KindParameter("string", KindParameter::kString);
    corvale::host::EffectInstance instance{host, effect->GetPrivateUnknown()};
    SavedChunk start;
    Snapshot startSnapshot;
};

} // namespace

CORVALE_FUZZ_TARGET(Fuzzer)
