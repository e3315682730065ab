// Saving, restoring and comparing an instance's controls chunk 'elck'.

#include "EffectFixture.h"

#include "AAX_CChunkDataParser.h"
#include "AAX_Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using corvale::host::SavedChunk;

// Used wherever a test needs an identifier other than the controls chunk's, both in refusals and
// in comparisons.
constexpr AAX_CTypeID kJuceChunkID = 0x6A756365; // 'juce'

// A record holding the given data bytes.
SavedChunk chunkOf(const Bytes& data, AAX_CTypeID id = AAX_ControlsChunkID)
{
    // The record is sized by the data's byte count, and fSize is set to the same count so the
    // record claims exactly the bytes it carries. The identifier defaults to the controls chunk,
    // so most tests pass only data.
    SavedChunk chunk(data.size());
    chunk.record()->fSize = static_cast<int32_t>(data.size());
    chunk.record()->fChunkID = id;
    // memcpy is skipped for empty data because data() of an empty vector may be null, and null is
    // undefined for memcpy even with a zero length. The empty record is the "no data at all" case.
    if (!data.empty())
        std::memcpy(chunk.record()->fData, data.data(), data.size());
    return chunk;
}

// A record written by the parser from the given entries.
template <typename Fill>
SavedChunk chunkFrom(Fill fill)
{
    // The parser collects the entries first so that GetChunkDataSize can size the record before
    // GetChunkData writes into it.
    AAX_CChunkDataParser parser;
    fill(parser);
    SavedChunk chunk(static_cast<size_t>(parser.GetChunkDataSize()));
    chunk.record()->fChunkID = AAX_ControlsChunkID;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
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

// Builds a name or text field from the characters followed by zero bytes up to width. The width
// must cover the terminating zero and the padding to a multiple of four; for "d_mix", width 8
// gives five letters and three zeros.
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
    // Every test here starts from an initialized instance. Tests that change effect->extra call
    // initialize again so that the new parameter set is published.
    void SetUp() override { ASSERT_EQ(instance->initialize(), AAX_SUCCESS); }

    // Reports the host's answer to every pending set-value request.
    void hostAnswers() { instance->answerSetValueRequests(); }

    AAX_CBoolean compare(const SavedChunk& chunk)
    {
        // 7 is neither answer, so a 0 or 1 afterwards shows that CompareActiveChunk wrote the
        // flag.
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
    // Both the index just past the only chunk and a negative index are refused, and the identifier
    // is zeroed rather than left at 7.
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
    // The size and the record start at marker values, so the test sees that a refused identifier
    // zeroes the size but leaves the record's fSize untouched.
    uint32_t size = 7;
    EXPECT_EQ(e.GetChunkSize(kJuceChunkID, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    SavedChunk chunk(80);
    chunk.record()->fSize = 123;
    EXPECT_EQ(e.GetChunk(kJuceChunkID, chunk.record()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(chunk.record()->fSize, 123);
    // SetChunk refuses the identifier even though the data is a well-formed header.
    EXPECT_EQ(e.SetChunk(kJuceChunkID, chunkOf({1, 1, 1, 1}).record()), AAX_ERROR_INVALID_CHUNK_ID);
}

TEST_F(EffectChunks, TheControlsChunkHoldsEveryParameterButTheBypass)
{
    const SavedChunk chunk = instance->saveChunk(AAX_ControlsChunkID);
    ASSERT_EQ(chunk.result, AAX_SUCCESS);
    // 80 bytes is the four-byte header, plus three 20-byte entries (a 12-byte "d_" name and an
    // 8-byte double each), plus "d_mix" with an 8-byte name and an 8-byte double.
    EXPECT_EQ(chunk.record()->fSize, 80);
    EXPECT_EQ(chunk.record()->fVersion, -1);
    // fName is read as a C string, and its last byte is checked to hold a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.record()->fName)), "Complete Controls State");
    EXPECT_EQ(chunk.record()->fName[31], 0);
    const Bytes zero(8, 0);
    // Entry names are the parameter identifiers behind a "d_" prefix, zero-padded after their
    // terminator to a multiple of four. "d_lowClean" is 10 characters, 11 with its zero, padded to
    // 12. Values are big-endian, and the bypass has no entry.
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
    // A record of capacity 200 with marker fSize and fVersion values: a refusal must leave both as
    // they were.
    SavedChunk chunk(200);
    chunk.record()->fSize = 123;
    chunk.record()->fVersion = 5;
    // GetChunk writes only after a GetChunkSize call whose size still matches; with no size asked
    // yet, it refuses.
    EXPECT_EQ(e.GetChunk(AAX_ControlsChunkID, chunk.record()), AAX_ERROR_INCORRECT_CHUNK_SIZE)
        << "no size asked yet";
    EXPECT_EQ(chunk.record()->fSize, 123);
    EXPECT_EQ(chunk.record()->fVersion, 5);

    // A string parameter whose text grows between the two calls.
    auto* label = new KindParameter("label", KindParameter::kString);
    label->stringValue = "ab";
    effect->extra = {label};
    // Initialize again so that the label parameter joins the published set.
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    uint32_t size = 0;
    ASSERT_EQ(e.GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    // The label adds "r_label" (7 characters plus zero, 8 bytes) and "ab" (3 bytes with its zero,
    // padded to 4), giving 80 + 8 + 4.
    EXPECT_EQ(size, 80u + 8u + 4u);
    label->stringValue = "abcd";
    // "abcd" needs 5 bytes, padded to 8, so the chunk would now be 96 bytes rather than the 92
    // reported. GetChunk refuses and writes nothing.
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
    // Four float entries plus count, flag, ratio and label make 8; the kind-less parameter is
    // skipped.
    ASSERT_EQ(read.NumberOfEntries(), 8) << "the kind-less parameter has no entry";
    const struct
    {
        const char* name;
        int32_t type;
    } expected[] = {{"count", 2}, {"flag", 2}, {"ratio", 3}, {"label", 5}};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Entries 0 to 3 are the fixture's floats, so the extra parameters start at entry 4, in
        // the order they were added.
        EXPECT_EQ(std::string(read.Entry(4 + i).mDataName.Get()), expected[i].name);
        EXPECT_EQ(read.Entry(4 + i).mDataType, expected[i].type) << expected[i].name;
    }
    EXPECT_EQ(compare(saved), 1);

    // Each kind's comparison sees a change of its own parameter alone.
    const std::function<void(bool)> changes[] = {
        [&](bool changed) { count->int32Value = changed ? 9 : -3; },
        [&](bool changed) { flag->boolValue = !changed; },
        [&](bool changed) { ratio->doubleValue = changed ? 0.5 : 0.125; },
        [&](bool changed) { label->stringValue = changed ? "cold" : "warm"; },
    };
    for (size_t i = 0; i < 4; ++i)
    {
        changes[i](true);
        // CompareActiveChunk must catch a change of each value kind: int32, bool, double and
        // string.
        EXPECT_EQ(compare(saved), 0) << expected[i].name;
        changes[i](false);
    }
    EXPECT_EQ(compare(saved), 1);

    // All four are changed before SetChunk, so each restored value proves that its own entry was
    // applied.
    for (const auto& change : changes)
        change(true);
    ASSERT_EQ((*instance)->SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
    // These values are checked right after SetChunk with no hostAnswers call: the extra parameters
    // are set directly, unlike the floats, which wait for the host.
    EXPECT_EQ(count->int32Value, -3);
    EXPECT_TRUE(flag->boolValue);
    EXPECT_EQ(ratio->doubleValue, 0.125);
    EXPECT_EQ(label->stringValue, "warm");
    // The kind-less parameter has no entry, so SetChunk calls no setter on it.
    EXPECT_TRUE(opaque->sets.empty());
    EXPECT_EQ(compare(saved), 1);

    // A double that is not a finite number is not applied: it would never
    // compare equal with the chunk saved next.
    const SavedChunk notANumber =
        chunkOf(concat({{1, 1, 1, 1}, textBytes("d_ratio", 8), {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}}));
    // SetChunk still succeeds: the NaN entry is skipped rather than treated as damage.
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
    // SetChunk posts set-value requests through the automation delegate. The stored value changes
    // only when the host answers them.
    EXPECT_EQ(effect->value("lowClean"), 0.5f) << "a request until the host answers";
    // Four requests, one per float entry; the bypass, set to 1.0 above, gets none.
    EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 4u) << "the bypass is not in the chunk";
    hostAnswers();
    EXPECT_EQ(effect->value("lowClean"), 0.0f);
    EXPECT_EQ(effect->value("mix"), 1.0f);
    // The bypass keeps the value set before the restore, because the chunk holds no entry for it.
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
    // Only "d_lowClean" matches a parameter's entry. "f_mix" has the right name but the wrong
    // prefix and is ignored. midClean, absent from the chunk, keeps 0.5.
    ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, partial.record()), AAX_SUCCESS);
    hostAnswers();
    EXPECT_EQ(effect->value("lowClean"), 0.25f);
    EXPECT_EQ(effect->value("midClean"), 0.5f);
    EXPECT_EQ(effect->value("mix"), 0.5f);

    // Chunks that hold none of the values change nothing and never compare
    // equal. A header alone is a well-formed chunk without entries; a wrong
    // header or no data at all is a damaged chunk, refused.
    const struct
    {
        Bytes data;
        AAX_Result answer;
    } foreigns[] = {
        {Bytes{1, 1, 1, 2, 'd', '_', 'm', 'i', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         AAX_ERROR_MALFORMED_CHUNK},
        {Bytes{1, 1, 1, 1}, AAX_SUCCESS},
        {Bytes{}, AAX_ERROR_MALFORMED_CHUNK},
    };
    // For each foreign chunk, SetChunk gives the listed answer but posts no request. Comparing
    // gives 0 even for the accepted header-only chunk, because the active parameters have no
    // entries to match in it.
    for (const auto& foreign : foreigns)
    {
        host.log().clear();
        EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, chunkOf(foreign.data).record()), foreign.answer)
            << foreign.data.size();
        EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 0u) << foreign.data.size();
        EXPECT_EQ(compare(chunkOf(foreign.data)), 0) << foreign.data.size();
    }

    // A value that is not a finite number leaves its parameter where it is.
    host.log().clear();
    const SavedChunk nonFinite = chunkOf(concat({{1, 1, 1, 1},
                                                 textBytes("d_lowClean", 12),
                                                 {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, // NaN
                                                 textBytes("d_midClean", 12),
                                                 {0xFF, 0xF0, 0, 0, 0, 0, 0, 0}})); // -infinity
    // Both non-finite entries are skipped one by one. SetChunk succeeds and posts nothing, so
    // lowClean keeps the 0.25 restored above.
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
    // 1e-9 is a nonzero float, so it still differs from the saved 0 when compared at float
    // precision.
    e.UpdateParameterNormalizedValue("highClean", 1e-9, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(compare(saved), 0) << "a change beyond float precision";
    // highClean is reset so that only the bypass differs from the saved chunk; the compare must
    // ignore it.
    e.UpdateParameterNormalizedValue("highClean", 0.0, AAX_eUpdateSource_Unspecified);
    e.UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(compare(saved), 1) << "the bypass is not compared";
    // NaN compares unequal to every value, including the saved mix.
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
    // The fixture's floats and bypass are removed so that ratio is the only parameter.
    effect->floats.clear();
    effect->withBypass = false;
    effect->extra = {ratio};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    ratio->doubleValue = 0.5 + 1e-12;
    // 0.5 + 1e-12 rounds to 0.5 as a float and compares equal; 0.5 + 1e-3 does not.
    EXPECT_EQ(compare(saved), 1);
    ratio->doubleValue = 0.5 + 1e-3;
    EXPECT_EQ(compare(saved), 0);

    instance->uninitialize();
    // After uninitialize there are no parameters, so a header-only chunk has nothing to differ in.
    EXPECT_EQ(compare(chunkOf({1, 1, 1, 1})), 1) << "no parameters: equal";
    EXPECT_EQ(compare(chunkOf({})), 0) << "but a damaged chunk, which is never restored, is not";
}

TEST_F(EffectChunks, AFailingParameterCountIsTraced)
{
    // The effect's parameter count fails, and each chunk operation meets that failure at its own
    // step.
    effect->countResult = AAX_ERROR_NULL_OBJECT;
    auto& e = *instance->get();
    uint32_t size = 0;
    EXPECT_EQ(e.GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    // GetChunkSize still succeeds, reporting 4 bytes: the header alone.
    EXPECT_EQ(size, 4u) << "an empty chunk";
    // A well-formed chunk written by the parser, so any error comes from the count rather than the
    // data.
    const SavedChunk chunk = chunkFrom([](AAX_CChunkDataParser& p) { p.AddDouble("mix", 0.0); });
    EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, chunk.record()), AAX_ERROR_NULL_OBJECT);
    AAX_CBoolean equal = 7;
    EXPECT_EQ(e.CompareActiveChunk(chunk.record(), &equal), AAX_ERROR_NULL_OBJECT);
    // The flag is cleared to 0 even though the call fails.
    EXPECT_EQ(equal, 0);
    // One trace per operation, each named after the method in which the count failed.
    EXPECT_EQ(traces(),
              (std::vector<std::string>{
                  "AAX_CEffectParameters::BuildChunkData - error getting the number of parameters",
                  "AAX_CEffectParameters::SetChunk - error getting the number of parameters",
                  "AAX_CEffectParameters::CompareActiveChunk - error getting the number of parameters"}));
}

TEST_F(EffectChunks, ACountBeyondTheParametersIsReportedWhereItMatters)
{
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    // The count claims six parameters when five exist, so one look-up by index finds no parameter.
    effect->countOverride = 6;
    host.log().clear();

    uint32_t size = 0;
    EXPECT_EQ((*instance)->GetChunkSize(AAX_ControlsChunkID, &size), AAX_SUCCESS);
    // The size stays at 80: the missing parameter adds no entry.
    EXPECT_EQ(size, 80u);
    EXPECT_EQ((*instance)->SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
    EXPECT_EQ(compare(saved), 1);
    std::vector<std::vector<std::string>> reports;
    // All three calls succeed. The failed look-ups show only as assertion reports sent to the
    // host, two in all, in this order.
    for (const auto& call : calls("HostServices.HandleAssertFailure"))
        reports.push_back(call.args);
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{
                           {"AAX_CEffectParameters", "844", "NULL != parameter", "1"},
                           {"AAX_CEffectParameters", "692", "NULL != parameter", "1"}}));
}

// No chunk an instance saves is refused: identifiers and texts of every
// length modulo 4 (so every amount of padding), with every value kind.
TEST_F(EffectChunks, EverySavedChunkRestores)
{
    auto* count = new KindParameter("n", KindParameter::kInt32);
    auto* flag = new KindParameter("fl", KindParameter::kBool);
    auto* ratio = new KindParameter("rat", KindParameter::kDouble);
    auto* label = new KindParameter("labl", KindParameter::kString);
    // A 31-character identifier: "r_" plus 31 characters plus a zero is 34 bytes, padded to 36.
    auto* longest = new KindParameter(std::string(31, 'i').c_str(), KindParameter::kString);
    effect->extra = {count, flag, ratio, label, longest};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();

    // Texts of length 0 to 5 need 1 to 6 bytes with their zero, and so 3, 2, 1, 0, 3 and 2 bytes
    // of padding. The short names add their own: "l_n" takes 4 bytes with none, "l_fl" 5 with 3,
    // "d_rat" 6 with 2, "r_labl" 7 with 1.
    for (const std::string text : {"", "a", "ab", "abc", "abcd", "abcde"})
    {
        SCOPED_TRACE("text \"" + text + "\"");
        e.UpdateParameterNormalizedValue("midClean", 0.75, AAX_eUpdateSource_Unspecified);
        count->int32Value = -40000;
        flag->boolValue = true;
        ratio->doubleValue = -0.375;
        label->stringValue = text;
        longest->stringValue = text + text;
        const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
        ASSERT_EQ(saved.result, AAX_SUCCESS);

        // Every value is moved away from the saved one, so a successful restore shows in each.
        e.UpdateParameterNormalizedValue("midClean", 0.25, AAX_eUpdateSource_Unspecified);
        count->int32Value = 1;
        flag->boolValue = false;
        ratio->doubleValue = 1.0;
        label->stringValue = "other";
        longest->stringValue = "other";
        ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
        // midClean is a float parameter, restored only through the host's answer.
        hostAnswers();
        EXPECT_EQ(effect->value("midClean"), 0.75f);
        EXPECT_EQ(count->int32Value, -40000);
        EXPECT_TRUE(flag->boolValue);
        EXPECT_EQ(ratio->doubleValue, -0.375);
        EXPECT_EQ(label->stringValue, text);
        EXPECT_EQ(longest->stringValue, text + text);
        EXPECT_EQ(compare(saved), 1);
    }
}

// A damaged chunk is refused whole: no value is set, not even those of the
// entries before the damage, and it never compares equal.
TEST_F(EffectChunks, DamagedChunksAreRefusedWholeAndChangeNothing)
{
    auto* number = new KindParameter("count", KindParameter::kInt32);
    auto* ratio = new KindParameter("ratio", KindParameter::kDouble);
    auto* label = new KindParameter("label", KindParameter::kString);
    number->int32Value = -3;
    ratio->doubleValue = 0.125;
    label->stringValue = "warm";
    effect->extra = {number, ratio, label};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    e.UpdateParameterNormalizedValue("lowClean", 0.5, AAX_eUpdateSource_Unspecified);
    const SavedChunk saved = instance->saveChunk(AAX_ControlsChunkID);
    ASSERT_EQ(saved.result, AAX_SUCCESS);
    // The bytes of an intact chunk; each case damages a copy of them.
    const Bytes good = saved.data();
    // The entries after the four of the floats (80 bytes with the header):
    // "l_count" (12 bytes), "d_ratio" (16), then "r_label" and "warm" (16).
    // The one name field with padding among the first is "d_lowClean" (byte
    // 15).
    ASSERT_EQ(good.size(), 124u);
    // Offsets of the entries after the floats: 80 + 12 = 92, 92 + 16 = 108, and the text starts 8
    // bytes past the label's name field, at 116.
    constexpr size_t kCount = 80, kRatio = 92, kLabel = 108, kWarm = 116;

    // cut keeps the first size bytes, changed replaces one byte, and extended appends bytes after
    // the last entry.
    const auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    const auto changed = [&](size_t at, unsigned char byte)
    {
        Bytes b = good;
        b.at(at) = byte;
        return b;
    };
    const auto extended = [&](const Bytes& more) { return concat({good, more}); };
    // Each case pairs a trace description with damaged data. cut(kCount + 10) ends two bytes into
    // the int32 value at bytes 88 to 91. cut(kWarm + 4) holds "warm" without its zero. changed(15,
    // 0x20) puts a space in the pad byte after the zero of "d_lowClean".
    const struct
    {
        const char* what;
        Bytes data;
    } cases[] = {
        {"cut inside the header", cut(2)},
        {"cut inside the 32-bit value", cut(kCount + 10)},
        {"cut inside the double", cut(kRatio + 12)},
        {"cut after a name field", cut(kLabel + 8)},
        {"cut inside the text", cut(kWarm + 3)},
        {"cut before the text's zero", cut(kWarm + 4)},
        {"cut inside the text's padding", cut(good.size() - 1)},
        {"four zero bytes after the entries", extended({0, 0, 0, 0})},
        {"one byte after the entries", extended({'d'})},
        {"a name cut after the entries", extended({'d', '_', 'x'})},
        {"wrong header", changed(3, 2)},
        {"a prefix letter of no type", changed(kRatio, 'q')},
        {"a prefix without its underscore", changed(kCount + 1, '-')},
        {"a name's padding corrupted", changed(15, 0x20)},
        {"a text's padding corrupted", changed(kWarm + 6, 'x')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All values are moved away from the saved chunk before each case, so any partial apply
        // would show.
        e.UpdateParameterNormalizedValue("lowClean", 0.25, AAX_eUpdateSource_Unspecified);
        number->int32Value = 9;
        ratio->doubleValue = 0.5;
        label->stringValue = "cold";
        host.log().clear();

        const SavedChunk damaged = chunkOf(c.data);
        // The chunk is refused whole: even the entries before the damage, such as the floats, post
        // no request and set nothing.
        EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, damaged.record()), AAX_ERROR_MALFORMED_CHUNK);
        EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 0u);
        EXPECT_EQ(effect->value("lowClean"), 0.25f);
        EXPECT_EQ(number->int32Value, 9);
        EXPECT_EQ(ratio->doubleValue, 0.5);
        EXPECT_EQ(label->stringValue, "cold");
        for (auto* parameter : {number, ratio, label})
            EXPECT_TRUE(parameter->sets.empty());

        // The same values as the chunk, but it is damaged: not equal.
        ASSERT_EQ(e.SetChunk(AAX_ControlsChunkID, saved.record()), AAX_SUCCESS);
        hostAnswers();
        EXPECT_EQ(compare(saved), 1);
        EXPECT_EQ(compare(damaged), 0);
        // The setter logs are cleared so that the next case's empty checks see only its own calls.
        for (auto* parameter : {number, ratio, label})
            parameter->sets.clear();
    }
}
