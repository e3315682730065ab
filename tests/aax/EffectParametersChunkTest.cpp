// Saving, restoring and comparing an instance's controls chunk 'elck'.

#include "EffectFixture.h"

#include "AAX_CChunkDataParser.h"
#include "AAX_Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using corvale::host::SavedChunk;

constexpr AAX_CTypeID kJuceChunkID = 0x6A756365; // 'juce'

// A record holding the given data bytes.
SavedChunk chunkOf(const Bytes& data, AAX_CTypeID id = AAX_ControlsChunkID)
{
    SavedChunk chunk(data.size());
    chunk.record()->fSize = static_cast<int32_t>(data.size());
    chunk.record()->fChunkID = id;
    if (!data.empty())
        std::memcpy(chunk.record()->fData, data.data(), data.size());
    return chunk;
}

// A record written by the parser from the given entries.
template <typename Fill>
SavedChunk chunkFrom(Fill fill)
{
    AAX_CChunkDataParser parser;
    fill(parser);
    SavedChunk chunk(static_cast<size_t>(parser.GetChunkDataSize()));
    chunk.record()->fChunkID = AAX_ControlsChunkID;
    EXPECT_EQ(parser.GetChunkData(chunk.record()), AAX_SUCCESS);
    return chunk;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes textBytes(const std::string& text, size_t width)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(width, 0);
    return bytes;
}
} // namespace

class EffectChunks : public EffectFixture
{
protected:
    void SetUp() override { ASSERT_EQ(instance->initialize(), AAX_SUCCESS); }

    // Reports the host's answer to every pending set-value request.
    void hostAnswers() { instance->answerSetValueRequests(); }

    AAX_CBoolean compare(const SavedChunk& chunk)
    {
        AAX_CBoolean equal = 7;
        EXPECT_EQ((*instance)->CompareActiveChunk(chunk.record(), &equal), AAX_SUCCESS);
        return equal;
    }
};

TEST_F(EffectChunks, OneChunkIsOffered)
{
    auto& e = *instance->get();
    int32_t n = 0;
    EXPECT_EQ(e.GetNumberOfChunks(&n), AAX_SUCCESS);
    EXPECT_EQ(n, 1);
    AAX_CTypeID id = 0;
    EXPECT_EQ(e.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, 0x656C636Bu);
    for (int32_t index : {1, -1})
    {
        id = 7;
        EXPECT_EQ(e.GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
        EXPECT_EQ(id, 0u);
    }
}

TEST_F(EffectChunks, OtherChunkIdentifiersAreRefused)
{
    auto& e = *instance->get();
    uint32_t size = 7;
    EXPECT_EQ(e.GetChunkSize(kJuceChunkID, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    SavedChunk chunk(80);
    chunk.record()->fSize = 123;
    EXPECT_EQ(e.GetChunk(kJuceChunkID, chunk.record()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(chunk.record()->fSize, 123);
    EXPECT_EQ(e.SetChunk(kJuceChunkID, chunkOf({1, 1, 1, 1}).record()), AAX_ERROR_INVALID_CHUNK_ID);
}

TEST_F(EffectChunks, TheControlsChunkHoldsEveryParameterButTheBypass)
{
    const SavedChunk chunk = instance->saveChunk(AAX_ControlsChunkID);
    ASSERT_EQ(chunk.result, AAX_SUCCESS);
    EXPECT_EQ(chunk.record()->fSize, 80);
    EXPECT_EQ(chunk.record()->fVersion, -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.record()->fName)), "Complete Controls State");
    EXPECT_EQ(chunk.record()->fName[31], 0);
    const Bytes zero(8, 0);
    EXPECT_EQ(chunk.data(), concat({{1, 1, 1, 1},
                                    textBytes("d_lowClean", 12),
                                    zero,
                                    textBytes("d_midClean", 12),
                                    zero,
                                    textBytes("d_highClean", 12),
                                    zero,
                                    textBytes("d_mix", 8),
                                    {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(EffectChunks, GetChunkNeedsAMatchingGetChunkSize)
{
    auto& e = *instance->get();
    SavedChunk chunk(200);
    chunk.record()->fSize = 123;
    chunk.record()->fVersion = 5;
    EXPECT_EQ(e.GetChunk(AAX_ControlsChunkID, chunk.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE)
        << "no size asked yet";
    EXPECT_EQ(chunk.record()->fSize, 123);
    EXPECT_EQ(chunk.record()->fVersion, 5);

    // A string parameter whose text grows between the two calls.
    auto* label = new KindParameter("label", KindParameter::kString);
    label->stringValue = "ab";
    effect->extra = {label};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    uint32_t size = 0;
    ASSERT_EQ(e.GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 80u + 8u + 4u);
    label->stringValue = "abcd";
    EXPECT_EQ(e.GetChunk(AAX_ControlsChunkID, chunk.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(chunk.record()->fSize, 123);
}

TEST_F(EffectChunks, EveryValueKindHasItsEntryAndComesBack)
{
    auto* count = new KindParameter("count", KindParameter::kInt32);
    auto* flag = new KindParameter("flag", KindParameter::kBool);
    auto* ratio = new KindParameter("ratio", KindParameter::kDouble);
    auto* label = new KindParameter("label", KindParameter::kString);
    auto* opaque = new KindParameter("opaque", KindParameter::kNone);
    count->int32Value = -3;
    flag->boolValue = true;
    ratio->doubleValue = 0.125;
    label->stringValue = "warm";
    effect->extra = {count, flag, ratio, label, opaque};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);

    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    ASSERT_EQ(saved.result, AAX_SUCCESS);
    AAX_CChunkDataParser read;
    read.LoadChunk(saved.record());
    ASSERT_EQ(read.NumberOfEntries(), 8) << "the kind-less parameter has no entry";
    const struct
    {
        const char* name;
        int32_t type;
    } expected[] = {{"count", 2}, {"flag", 2}, {"ratio", 3}, {"label", 5}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(std::string(read.Entry(4 + i).mDataName.Get()), expected[i].name);
        EXPECT_EQ(read.Entry(4 + i).mDataType, expected[i].type) << expected[i].name;
    }
    EXPECT_EQ(compare(saved), 1);

    count->int32Value = 9;
    flag->boolValue = false;
    ratio->doubleValue = 0.5;
    label->stringValue = "cold";
    EXPECT_EQ(compare(saved), 0);
    ASSERT_EQ((*instance)->SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
    EXPECT_EQ(count->int32Value, -3);
    EXPECT_TRUE(flag->boolValue);
    EXPECT_EQ(ratio->doubleValue, 0.125);
    EXPECT_EQ(label->stringValue, "warm");
    EXPECT_TRUE(opaque->sets.empty());
    EXPECT_EQ(compare(saved), 1);

    // A double that is not a finite number is not applied: it would never
    // compare equal with the chunk saved next.
    const SavedChunk notANumber =
        chunkOf(concat({{1, 1, 1, 1}, textBytes("d_ratio", 8), {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}}));
    ASSERT_EQ((*instance)->SetChunk(AAX_ControlsChunkID, notANumber.record()), AAX_SUCCESS);
    EXPECT_EQ(ratio->doubleValue, 0.125);
    EXPECT_EQ(compare(saved), 1);
}

TEST_F(EffectChunks, RestoringSetsValuesThroughTheHost)
{
    const SavedChunk defaults = instance->saveChunk(AAX_ControlsChunkID);
    auto& e = *instance->get();
    e.UpdateParameterNormalizedValue("lowClean", 0.5, AAX_eUpdateSource_Unspecified);
    e.UpdateParameterNormalizedValue("mix", 0.25, AAX_eUpdateSource_Unspecified);
    e.UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0, AAX_eUpdateSource_Unspecified);
    host.log().clear();

    ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, defaults.record()), AAX_SUCCESS);
    EXPECT_EQ(effect->value("lowClean"), 0.5f) << "a request until the host answers";
    EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 4u) << "the bypass is not in the chunk";
    hostAnswers();
    EXPECT_EQ(effect->value("lowClean"), 0.0f);
    EXPECT_EQ(effect->value("mix"), 1.0f);
    EXPECT_EQ(effect->value(AAX_MasterBypassParameterID), 1.0f);
}

TEST_F(EffectChunks, RestoringTakesOnlyWhatTheChunkHoldsInTheRightForm)
{
    auto& e = *instance->get();
    e.UpdateParameterNormalizedValue("midClean", 0.5, AAX_eUpdateSource_Unspecified);
    e.UpdateParameterNormalizedValue("mix", 0.5, AAX_eUpdateSource_Unspecified);

    // "mix" as a float entry is not the float parameter's double entry.
    const SavedChunk partial = chunkOf(concat({{1, 1, 1, 1},
                                               textBytes("d_lowClean", 12),
                                               {0x3F, 0xD0, 0, 0, 0, 0, 0, 0}, // 0.25
                                               textBytes("f_mix", 8),
                                               {0x3E, 0x80, 0, 0}})); // 0.25f
    ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, partial.record()), AAX_SUCCESS);
    hostAnswers();
    EXPECT_EQ(effect->value("lowClean"), 0.25f);
    EXPECT_EQ(effect->value("midClean"), 0.5f);
    EXPECT_EQ(effect->value("mix"), 0.5f);

    for (const Bytes& foreign : {Bytes{1, 1, 1, 2, 'd', '_', 'm', 'i', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 Bytes{1, 1, 1, 1}, Bytes{}})
    {
        host.log().clear();
        EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, chunkOf(foreign).record()), AAX_SUCCESS);
        EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 0u) << foreign.size();
        EXPECT_EQ(compare(chunkOf(foreign)), 0) << foreign.size();
    }

    // A value that is not a finite number leaves its parameter where it is.
    host.log().clear();
    const SavedChunk nonFinite = chunkOf(concat({{1, 1, 1, 1},
                                                 textBytes("d_lowClean", 12),
                                                 {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, // NaN
                                                 textBytes("d_midClean", 12),
                                                 {0xFF, 0xF0, 0, 0, 0, 0, 0, 0}})); // -infinity
    ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, nonFinite.record()), AAX_SUCCESS);
    EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 0u);
    EXPECT_EQ(effect->value("lowClean"), 0.25f);
    EXPECT_EQ(effect->value("midClean"), 0.5f);
}

TEST_F(EffectChunks, ComparingWithTheActiveValues)
{
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    EXPECT_EQ(compare(saved), 1);

    auto& e = *instance->get();
    e.UpdateParameterNormalizedValue("highClean", 1e-9, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(compare(saved), 0) << "a change beyond float precision";
    e.UpdateParameterNormalizedValue("highClean", 0.0, AAX_eUpdateSource_Unspecified);
    e.UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(compare(saved), 1) << "the bypass is not compared";
    e.UpdateParameterNormalizedValue("mix", std::nan(""), AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(compare(saved), 0) << "NaN is never equal";

    // A foreign chunk is answered equal without a look at its data.
    SavedChunk juce(0);
    juce.record()->fChunkID = kJuceChunkID;
    juce.record()->fSize = 1 << 30;
    EXPECT_EQ(compare(juce), 1);
}

TEST_F(EffectChunks, DoublesCompareAtFloatPrecision)
{
    auto* ratio = new KindParameter("ratio", KindParameter::kDouble);
    ratio->doubleValue = 0.5;
    effect->floats.clear();
    effect->withBypass = false;
    effect->extra = {ratio};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    ratio->doubleValue = 0.5 + 1e-12;
    EXPECT_EQ(compare(saved), 1);
    ratio->doubleValue = 0.5 + 1e-3;
    EXPECT_EQ(compare(saved), 0);

    instance->uninitialize();
    EXPECT_EQ(compare(chunkOf({})), 1) << "no parameters: equal";
}

TEST_F(EffectChunks, AFailingParameterCountIsTraced)
{
    effect->countResult = AAX_ERROR_NULL_OBJECT;
    auto& e = *instance->get();
    uint32_t size = 0;
    EXPECT_EQ(e.GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 4u) << "an empty chunk";
    const SavedChunk chunk = chunkFrom([](AAX_CChunkDataParser& p) { p.AddDouble("mix", 0.0); });
    EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, chunk.record()), AAX_ERROR_NULL_OBJECT);
    AAX_CBoolean equal = 7;
    EXPECT_EQ(e.CompareActiveChunk(chunk.record(), &equal), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(equal, 0);
    EXPECT_EQ(traces(),
              (std::vector<std::string>{
                  "AAX_CEffectParameters::BuildChunkData - error getting the number of parameters",
                  "AAX_CEffectParameters::SetChunk - error getting the number of parameters",
                  "AAX_CEffectParameters::CompareActiveChunk - error getting the number of parameters"}));
}

TEST_F(EffectChunks, ACountBeyondTheParametersIsReportedWhereItMatters)
{
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    effect->countOverride = 6;
    host.log().clear();

    uint32_t size = 0;
    EXPECT_EQ((*instance)->GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    EXPECT_EQ(size, 80u);
    EXPECT_EQ((*instance)->SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
    EXPECT_EQ(compare(saved), 1);
    std::vector<std::vector<std::string>> reports;
    for (const auto& call : calls("HostServices.HandleAssertFailure"))
        reports.push_back(call.args);
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{
                           {"AAX_CEffectParameters", "844", "NULL != parameter", "1"},
                           {"AAX_CEffectParameters", "692", "NULL != parameter", "1"}}));
}
