// The effect-parameters object as the host drives it: its interfaces and
// life cycle, the host wrappers it holds between Initialize and
// Uninitialize, its parameter operations and what it answers for the
// operations it leaves to derived classes.

#include "EffectFixture.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "CACFUnknown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Every operation that the framework's adapter replaces, with the adapter's
// signature: a mismatch fails to compile here.
class AdapterShapedEffect : public AAX_CEffectParameters
{
public:
    AAX_Result Uninitialize() override { return AAX_CEffectParameters::Uninitialize(); }
    AAX_Result EffectInit() override { return AAX_SUCCESS; }
    AAX_Result GetNumberOfChunks(int32_t* numChunks) const override
    {
        // The base count is read first and one is added, so the adapter's own chunk sits at index
        // 1, after the base's chunk at index 0.
        int32_t base = 0;
        AAX_CEffectParameters::GetNumberOfChunks(&base);
        *numChunks = base + 1;
        return AAX_SUCCESS;
    }
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override
    {
        // Only index 1 is answered here; every other index, valid or not, goes to the base.
        if (index != 1)
            return AAX_CEffectParameters::GetChunkIDFromIndex(index, chunkID);
        *chunkID = 0x6A756365; // 'juce'
        return AAX_SUCCESS;
    }
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* oSize) const override
    {
        return AAX_CEffectParameters::GetChunkSize(chunkID, oSize);
    }
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* oChunk) const override
    {
        return AAX_CEffectParameters::GetChunk(chunkID, oChunk);
    }
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override
    {
        return AAX_CEffectParameters::SetChunk(chunkID, chunk);
    }
    AAX_Result ResetFieldData(AAX_CFieldIndex fieldIndex, void* data, uint32_t dataSize) const override
    {
        return AAX_CEffectParameters::ResetFieldData(fieldIndex, data, dataSize);
    }
    AAX_Result GetNumberOfChanges(int32_t* numChanges) const override
    {
        return AAX_CEffectParameters::GetNumberOfChanges(numChanges);
    }
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID paramID, double value,
                                              AAX_EUpdateSource source) override
    {
        return AAX_CEffectParameters::UpdateParameterNormalizedValue(paramID, value, source);
    }
    AAX_Result GetParameterValueFromString(AAX_CParamID paramID, double* result,
                                           const AAX_IString& text) const override
    {
        return AAX_CEffectParameters::GetParameterValueFromString(paramID, result, text);
    }
    AAX_Result GetParameterStringFromValue(AAX_CParamID, double, AAX_IString*, int32_t) const override
    {
        return AAX_SUCCESS;
    }
    AAX_Result GetParameterNormalizedValue(AAX_CParamID, double* result) const override
    {
        *result = 0.0;
        return AAX_SUCCESS;
    }
    AAX_Result SetParameterNormalizedValue(AAX_CParamID paramID, double newValue) override
    {
        // Stores the value directly on the parameter instead of posting a request to the host. An
        // unknown identifier is ignored and the call still succeeds.
        if (auto* p = mParameterManager.GetParameterByID(paramID))
            p->SetValueWithFloat(static_cast<float>(newValue));
        return AAX_SUCCESS;
    }
    AAX_Result SetParameterNormalizedRelative(AAX_CParamID, double) override { return AAX_SUCCESS; }
    AAX_Result GetParameterNameOfLength(AAX_CParamID, AAX_IString*, int32_t) const override
    {
        return AAX_SUCCESS;
    }
    AAX_Result GetParameterName(AAX_CParamID, AAX_IString*) const override { return AAX_SUCCESS; }
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID, double*) const override
    {
        return AAX_SUCCESS;
    }
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override
    {
        // Counts the notification as a change before the base handles it.
        ++mNumPlugInChanges;
        return AAX_CEffectParameters::NotificationReceived(type, data, size);
    }
    AAX_Result GetCurveData(AAX_CTypeID, const float*, uint32_t, float*) const override
    {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result GetCurveDataMeterIds(AAX_CTypeID, uint32_t*, uint32_t*) const override
    {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result GetCurveDataDisplayRange(AAX_CTypeID, float*, float*, float*, float*) const override
    {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    // Reached through the accessors, as the adapter reaches them.
    bool hasHost() const { return Controller() != nullptr && Transport() != nullptr; }
};

// Copies the AAX_CString into a std::string so that expectations compare texts rather than
// objects.
std::string text(const AAX_CString& s)
{
    return s.Get();
}
} // namespace

using EffectParameters = EffectFixture;

TEST_F(EffectParameters, AnswersItsFourInterfacesWithOneObjectAndCountsAsLive)
{
    // The live-object count is read first, so the check is relative to whatever else is alive in
    // the process.
    const int32_t live = CACFUnknown::GetActiveObjectCount();
    auto* other = new AdapterShapedEffect;
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), live + 1);

    // The private unknown is the object's own IACFUnknown. Each interface query through it hands
    // out the same effect-parameters pointer.
    IACFUnknown* unknown = other->GetPrivateUnknown();
    void* first = nullptr;
    for (const acfIID* iid : {&IID_IAAXEffectParametersV1, &IID_IAAXEffectParametersV2,
                              &IID_IAAXEffectParametersV3, &IID_IAAXEffectParametersV4})
    {
        void* out = nullptr;
        ASSERT_EQ(unknown->QueryInterface(*iid, &out), ACF_OK);
        EXPECT_EQ(out, static_cast<void*>(static_cast<AAX_IEffectParameters*>(other)));
        first = out;
    }
    // Four successful queries leave four references, so creation itself counted none.
    EXPECT_EQ(other->GetRefCount(), 4);

    // out starts non-null (pointing at itself), so the test sees the refused query reset it to
    // nullptr.
    void* out = &out;
    EXPECT_EQ(unknown->QueryInterface(IID_IAAXEffectGUIV1, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(unknown->QueryInterface(IID_IAAXEffectParametersV1, nullptr), ACF_E_INVALIDARG);
    // Querying IACFUnknown through the interface pointer returns the private unknown and adds a
    // fifth reference.
    ASSERT_EQ(static_cast<AAX_IEffectParameters*>(first)->QueryInterface(IID_IACFUnknown, &out), ACF_OK);
    EXPECT_EQ(out, unknown);
    EXPECT_EQ(other->GetRefCount(), 5);

    // Four releases undo the interface queries. The last release, through the unknown, drops the
    // count to 0, deletes the object and lowers the live count back.
    for (int i = 0; i < 4; ++i)
        static_cast<AAX_IEffectParameters*>(first)->Release();
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), live);
}

TEST_F(EffectParameters, InitializePublishesTheParametersAndUninitializeReleasesTheHost)
{
    ASSERT_TRUE(*instance);
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    EXPECT_TRUE(effect->hasHostWrappers());
    // Five registrations: the four floats and the master bypass.
    EXPECT_EQ(count("AutomationDelegate.RegisterParameter"), 5u);

    int32_t n = 0;
    EXPECT_EQ((*instance)->GetNumberOfParameters(&n), AAX_SUCCESS);
    EXPECT_EQ(n, 5);
    AAX_CString bypass;
    EXPECT_EQ((*instance)->GetMasterBypassParameter(&bypass), AAX_SUCCESS);
    EXPECT_EQ(text(bypass), "MasterBypassID");
    // The bypass is left out of the chunked parameters, so four remain.
    EXPECT_EQ(effect->numChunkedParameters(), 4);

    // Uninitialize unregisters all five and drops the host wrappers; the parameter count then
    // reads 0.
    ASSERT_EQ(instance->uninitialize(), AAX_SUCCESS);
    EXPECT_FALSE(effect->hasHostWrappers());
    EXPECT_EQ(count("AutomationDelegate.UnregisterParameter"), 5u);
    EXPECT_EQ((*instance)->GetNumberOfParameters(&n), AAX_SUCCESS);
    EXPECT_EQ(n, 0);
}

TEST_F(EffectParameters, ASecondInitializeReplacesTheFirstWithoutLeaking)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    // The derived set-up runs again on each Initialize.
    EXPECT_EQ(effect->effectInits, 2);
    int32_t n = 0;
    (*instance)->GetNumberOfParameters(&n);
    EXPECT_EQ(n, 5);
    // The first set unregistered from the first delegate before it went.
    EXPECT_EQ(count("AutomationDelegate.UnregisterParameter"), 5u);
    // Ten registrations in all, five per Initialize, while the parameter count stays at 5 rather
    // than 10.
    EXPECT_EQ(count("AutomationDelegate.RegisterParameter"), 10u);
}

TEST_F(EffectParameters, DestructionWithoutUninitializeReleasesEverything)
{
    // Initialize is called on the effect itself with the host controller's unknown, so only
    // destruction follows it.
    ASSERT_EQ(effect->Initialize(instance->controller().asUnknown()), AAX_SUCCESS);
    instance.reset(); // the host releases without Uninitialize
    // Destruction alone unregisters all five parameters.
    EXPECT_EQ(count("AutomationDelegate.UnregisterParameter"), 5u);
    // A fresh effect and instance replace the released ones, so the fixture still holds a live
    // pair.
    effect = new TestEffect;
    instance = std::make_unique<corvale::host::EffectInstance>(host, effect->GetPrivateUnknown());
}

TEST_F(EffectParameters, InitializeWithoutAControllerStillWorks)
{
    ASSERT_EQ((*instance)->Initialize(nullptr), AAX_SUCCESS);
    EXPECT_TRUE(effect->hasHostWrappers());
    double value = -1.0;
    EXPECT_EQ((*instance)->SetParameterNormalizedValue("mix", 0.5), AAX_SUCCESS);
    EXPECT_EQ((*instance)->GetParameterNormalizedValue("mix", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 1.0) << "the request goes to a delegate wrapper that has no host to answer it";
    // UpdateParameterNormalizedValue stores the value directly, so it takes effect even with no
    // host to answer.
    EXPECT_EQ((*instance)->UpdateParameterNormalizedValue("mix", 0.5, AAX_eUpdateSource_Unspecified),
              AAX_SUCCESS);
    EXPECT_EQ((*instance)->GetParameterNormalizedValue("mix", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ((*instance)->Uninitialize(), AAX_SUCCESS);
}

TEST_F(EffectParameters, InitializeFailures)
{
    // The derived set-up's failure is answered unchanged; nothing is filtered.
    effect->effectInitResult = AAX_ERROR_PLUGIN_BEGIN;
    EXPECT_EQ(instance->initialize(), AAX_ERROR_PLUGIN_BEGIN);
    // A failed set-up leaves no chunked parameters.
    EXPECT_EQ(effect->numChunkedParameters(), 0);
    // Each case ends with uninitialize, so the next starts from a released instance.
    instance->uninitialize();

    // A failing count is traced and Initialize still succeeds.
    effect->effectInitResult = AAX_SUCCESS;
    effect->countResult = AAX_ERROR_NULL_OBJECT;
    EXPECT_EQ(instance->initialize(), AAX_SUCCESS);
    EXPECT_EQ(traces(), (std::vector<std::string>{
                            "AAX_CEffectParameters::Initialize - error getting the number of parameters"}));
    instance->uninitialize();

    // More identifiers filtered than parameters counted.
    effect->countResult = AAX_SUCCESS;
    // Two filtered identifiers against a count of one drive the chunked count below zero. This
    // gives a single assertion report while Initialize still succeeds.
    effect->countOverride = 1;
    effect->filter("a");
    effect->filter("b");
    EXPECT_EQ(instance->initialize(), AAX_SUCCESS);
    const auto reports = calls("HostServices.HandleAssertFailure");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args,
              (std::vector<std::string>{"AAX_CEffectParameters", "137", "mNumChunkedParameters >= 0", "1"}));
}

TEST_F(EffectParameters, UnknownIdentifiersAreRefusedAndOutputsLeftAlone)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    const char* id = "nope";
    // Outputs start at marker values, so the test sees which calls write on refusal.
    AAX_CBoolean automatable = 7;
    int32_t steps = 7, index = 7, orientation = 7;
    AAX_EParameterType type = AAX_eParameterType_Discrete;
    double value = 7.0;
    AAX_CString out("kept");
    // parameter starts out pointing at a real parameter, so GetParameter visibly sets it to null
    // on failure.
    AAX_IParameter* parameter = effect->parameter("mix");

    EXPECT_EQ(e.GetParameterIsAutomatable(id, &automatable), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(automatable, 0) << "set to 0 before the look-up";
    EXPECT_EQ(e.GetParameterNumberOfSteps(id, &steps), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterDefaultNormalizedValue(id, &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.SetParameterDefaultNormalizedValue(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterType(id, &type), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterOrientation(id, &orientation), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterValueFromString(id, &value, AAX_CString("0.5")), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterStringFromValue(id, 0.5, &out, 8), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterValueString(id, &out, 8), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.GetParameterNormalizedValue(id, &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.SetParameterNormalizedValue(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.SetParameterNormalizedRelative(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.TouchParameter(id), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.ReleaseParameter(id), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.UpdateParameterNormalizedValue(id, 0.5, AAX_eUpdateSource_Unspecified),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(e.UpdateParameterNormalizedRelative(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(type, AAX_eParameterType_Discrete);
    EXPECT_EQ(orientation, 7);
    EXPECT_EQ(text(out), "kept");

    // Unlike the getters above, GetParameter and GetParameterIndex do write on failure: null and
    // -1.
    EXPECT_EQ(e.GetParameter(id, &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(parameter, nullptr);
    EXPECT_EQ(e.GetParameterIndex(id, &index), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(index, -1);
    // The name getters succeed for an unknown identifier and answer an empty name.
    EXPECT_EQ(e.GetParameterName(id, &out), AAX_SUCCESS);
    EXPECT_EQ(text(out), "");
    out = "kept";
    EXPECT_EQ(e.GetParameterNameOfLength(id, &out, 8), AAX_SUCCESS);
    EXPECT_EQ(text(out), "");
    EXPECT_EQ(count("AutomationDelegate.PostSetValueRequest"), 0u);
}

TEST_F(EffectParameters, NullOutputsAreRefusedInsteadOfWrittenThrough)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    // Null output pointers are refused with AAX_ERROR_NULL_ARGUMENT rather than written through.
    // The name-of-length getter reports a string conversion error instead.
    EXPECT_EQ(e.GetNumberOfParameters(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(e.GetParameterNormalizedValue("mix", nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(e.GetParameter("mix", nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(e.GetParameterNameOfLength("mix", nullptr, 4), AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_EQ(e.GetChunkSize(AAX_ControlsChunkID, nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(e.SetChunk(AAX_ControlsChunkID, nullptr), AAX_ERROR_NULL_ARGUMENT);
    // A null field buffer and a null notification payload are accepted.
    EXPECT_EQ(e.ResetFieldData(0, nullptr, 16), AAX_SUCCESS);
    EXPECT_EQ(e.NotificationReceived(AAX_eNotificationEvent_ASPreviewState, nullptr, 4), AAX_SUCCESS);
}

TEST_F(EffectParameters, ParameterQueriesByIdentifierAndIndex)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    AAX_CString out;
    int32_t index = -1;
    EXPECT_EQ(e.GetParameterIndex("highClean", &index), AAX_SUCCESS);
    // highClean is the third parameter and mix the fourth, counting from 0.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(e.GetParameterIDFromIndex(3, &out), AAX_SUCCESS);
    EXPECT_EQ(text(out), "mix");
    // -1 and 5 lie outside the five indices 0 to 4, and the output is cleared to empty.
    for (int32_t bad : {-1, 5})
    {
        out = "kept";
        EXPECT_EQ(e.GetParameterIDFromIndex(bad, &out), AAX_ERROR_INVALID_PARAMETER_ID) << bad;
        EXPECT_EQ(text(out), "") << bad;
    }

    AAX_IParameter* parameter = nullptr;
    EXPECT_EQ(e.GetParameter("mix", &parameter), AAX_SUCCESS);
    EXPECT_EQ(parameter, effect->parameter("mix"));
    AAX_CBoolean automatable = 0;
    EXPECT_EQ(e.GetParameterIsAutomatable("mix", &automatable), AAX_SUCCESS);
    EXPECT_EQ(automatable, 1);
    int32_t steps = 0;
    EXPECT_EQ(e.GetParameterNumberOfSteps("mix", &steps), AAX_SUCCESS);
    EXPECT_EQ(steps, 128);
    // 0x80000000 does not fit a signed 32-bit count. The getter refuses and leaves steps at its
    // previous 128.
    effect->parameter("mix")->SetNumberOfSteps(0x80000000u);
    EXPECT_EQ(e.GetParameterNumberOfSteps("mix", &steps), AAX_ERROR_SIGNED_INT_OVERFLOW);
    EXPECT_EQ(steps, 128);

    double value = 0.0;
    EXPECT_EQ(e.GetParameterDefaultNormalizedValue("mix", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(e.SetParameterDefaultNormalizedValue("mix", 0.25), AAX_SUCCESS);
    e.GetParameterDefaultNormalizedValue("mix", &value);
    EXPECT_EQ(value, 0.25);

    AAX_EParameterType type = AAX_eParameterType_Discrete;
    EXPECT_EQ(e.GetParameterType("mix", &type), AAX_SUCCESS);
    EXPECT_EQ(type, AAX_eParameterType_Continuous);
    effect->parameter("mix")->SetOrientation(5);
    AAX_EParameterOrientation orientation = 0;
    EXPECT_EQ(e.GetParameterOrientation("mix", &orientation), AAX_SUCCESS);
    EXPECT_EQ(orientation, 5);
}

TEST_F(EffectParameters, ValueTextsGoThroughTheParameter)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    AAX_CString out;
    EXPECT_EQ(e.GetParameterValueString("mix", &out, 2), AAX_SUCCESS);
    EXPECT_EQ(text(out), "1.000") << "the float parameter does not apply the maximum";
    EXPECT_EQ(e.GetParameterStringFromValue("mix", 0.5, &out, 4), AAX_SUCCESS);
    // With a maximum of 4 characters, the value is written as "0.50".
    EXPECT_EQ(text(out), "0.50");

    double value = -1.0;
    EXPECT_EQ(e.GetParameterValueFromString("mix", &value, AAX_CString("0.25")), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(value, 0.25);
    value = -1.0;
    // Text that does not parse as a number is refused, and the output keeps -1.
    EXPECT_EQ(e.GetParameterValueFromString("mix", &value, AAX_CString("loud")),
              AAX_ERROR_INVALID_STRING_CONVERSION);
    EXPECT_EQ(value, -1.0);
}

TEST_F(EffectParameters, NameOfLengthPicksTheLongestLineThatFits)
{
    // The first parameter's name holds two lines separated by a newline; the second's holds one.
    effect->extra = {makeFloatParameter("twoLines", 0.0f, "Gain\nGn"),
                     makeFloatParameter("oneLine", 0.0f, "Low Clean")};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    const struct
    {
        const char* id;
        int32_t length;
        const char* expected;
    } cases[] = {
        {"twoLines", 31, "Gain"},    {"twoLines", 4, "Gain"},      {"twoLines", 3, "Gn"},
        {"twoLines", 2, "Gn"},       {"twoLines", 1, "G"},         {"twoLines", 0, ""},
        {"oneLine", 9, "Low Clean"}, {"oneLine", 40, "Low Clean"}, {"oneLine", 8, "Low Clea"},
        {"oneLine", 1, "L"},         {"oneLine", 0, ""},           {"oneLine", -3, ""},
    };
    // The longest line that fits is picked: "Gain" for lengths of 4 and up, "Gn" for 2 and 3.
    // Below every line's length a line is cut to the length, so 1 gives "G". Lengths of 0 or less
    // give an empty name.
    for (const auto& c : cases)
    {
        AAX_CString out("kept");
        EXPECT_EQ((*instance)->GetParameterNameOfLength(c.id, &out, c.length), AAX_SUCCESS);
        EXPECT_EQ(text(out), c.expected) << c.id << " " << c.length;
    }
}

TEST_F(EffectParameters, SetValueBecomesARequestThatTheHostAnswers)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    host.log().clear();
    // A set from the plug-in side is posted as a touch, a set-value request and a release, and the
    // stored value waits for the host.
    ASSERT_EQ((*instance)->SetParameterNormalizedValue("mix", 0.25), AAX_SUCCESS);
    EXPECT_EQ(effect->value("mix"), 1.0f) << "unchanged until the host answers";
    std::vector<std::string> names;
    for (const auto& call : host.log().all())
        names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"AutomationDelegate.PostTouchRequest",
                                               "AutomationDelegate.PostSetValueRequest",
                                               "AutomationDelegate.PostReleaseRequest"}));

    // The helper answers the one pending request. The value is then stored and reported back to
    // the host as the current value.
    EXPECT_EQ(instance->answerSetValueRequests(), 1u);
    EXPECT_EQ(effect->value("mix"), 0.25f);
    const auto reported = calls("AutomationDelegate.PostCurrentValue");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].args, (std::vector<std::string>{"mix", "0.250000"}));

    // Explicit touch and release post their own requests, making two of each with those above.
    EXPECT_EQ((*instance)->TouchParameter("mix"), AAX_SUCCESS);
    EXPECT_EQ((*instance)->ReleaseParameter("mix"), AAX_SUCCESS);
    EXPECT_EQ(count("AutomationDelegate.PostTouchRequest"), 2u);
    EXPECT_EQ(count("AutomationDelegate.PostReleaseRequest"), 2u);
}

TEST_F(EffectParameters, RelativeChangesStayBetweenZeroAndOne)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    e.UpdateParameterNormalizedValue("mix", 0.9, AAX_eUpdateSource_Unspecified);
    host.log().clear();
    // Both requests start from the stored 0.9, because neither is answered: 0.9 + 0.3 = 1.2 clamps
    // to 1, and 0.9 - 2.0 clamps to 0.
    EXPECT_EQ(e.SetParameterNormalizedRelative("mix", 0.3), AAX_SUCCESS);
    EXPECT_EQ(e.SetParameterNormalizedRelative("mix", -2.0), AAX_SUCCESS);
    const auto requests = calls("AutomationDelegate.PostSetValueRequest");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].args.at(1), "1.000000");
    EXPECT_EQ(requests[1].args.at(1), "0.000000");

    // The host's own relative change is stored at once.
    EXPECT_EQ(e.UpdateParameterNormalizedRelative("mix", 0.3), AAX_SUCCESS);
    // 0.9 + 0.3 clamps to 1.0, then 1.0 - 0.25 = 0.75, each stored without a request.
    EXPECT_EQ(effect->value("mix"), 1.0f);
    EXPECT_EQ(e.UpdateParameterNormalizedRelative("mix", -0.25), AAX_SUCCESS);
    EXPECT_EQ(effect->value("mix"), 0.75f);
}

TEST_F(EffectParameters, HostUpdatesCountChangesAndMarkTheirPacketsDirty)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    auto& e = *instance->get();
    int32_t changes = -1;
    const auto changesNow = [&]
    {
        e.GetNumberOfChanges(&changes);
        return changes;
    };
    EXPECT_EQ(changesNow(), 0);
    e.UpdateParameterNormalizedValue("mix", 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(changesNow(), 0) << "the value it already has";
    e.UpdateParameterNormalizedValue("mix", 0.5, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(changesNow(), 1);
    // NaN differs from every stored value, so it counts as a change.
    e.UpdateParameterNormalizedValue("mix", std::nan(""), AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(changesNow(), 2);

    // The counter wraps as a two's-complement one: past the largest count
    // it is negative and left unreported, then counts up to 0 again.
    effect->setChangeCount(std::numeric_limits<int32_t>::max() - 1);
    // max - 1 plus one change is max, still reported.
    e.UpdateParameterNormalizedValue("mix", 0.25, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(changesNow(), std::numeric_limits<int32_t>::max());
    // The next change wraps the counter to the most negative value. The call still succeeds, but
    // the output keeps -7.
    e.UpdateParameterNormalizedValue("mix", 0.5, AAX_eUpdateSource_Unspecified);
    changes = -7;
    EXPECT_EQ(e.GetNumberOfChanges(&changes), AAX_SUCCESS);
    EXPECT_EQ(changes, -7) << "a negative count is not reported";
    // From -1, one more change brings the counter to 0.
    effect->setChangeCount(-1);
    e.UpdateParameterNormalizedValue("mix", 0.25, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(changesNow(), 0);

    // The bypass packet: posted once after registration, then after each report.
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    // The second call finds nothing changed and posts nothing, so there is one post in all.
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(count("Controller.PostPacket"), 1u);
    // A bypass update marks its packet dirty, so the next GenerateCoefficients posts again.
    e.UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0, AAX_eUpdateSource_Unspecified);
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    const auto posts = calls("Controller.PostPacket");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].args.at(0), "3");
    EXPECT_EQ(posts[1].args.at(2), "4");
}

TEST_F(EffectParameters, CoefficientsNeedTheHostsController)
{
    // Without the host's controller, before Initialize or after Uninitialize, the call fails and
    // posts nothing.
    EXPECT_EQ((*instance)->GenerateCoefficients(), AAX_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    ASSERT_EQ(instance->uninitialize(), AAX_SUCCESS);
    EXPECT_EQ((*instance)->GenerateCoefficients(), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(count("Controller.PostPacket"), 0u);
}

TEST_F(EffectParameters, PreviewNotificationSwitchesThePreviewParameter)
{
    auto* preview = new KindParameter(AAX_PreviewParameterID, KindParameter::kBool);
    // Before Initialize there is no preview parameter; the notification, even with no data, still
    // succeeds.
    ASSERT_EQ((*instance)->NotificationReceived(AAX_eNotificationEvent_ASPreviewState, nullptr, 0),
              AAX_SUCCESS);
    effect->extra = {preview};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    // A nonzero state, here 2, turns preview on, and 0 turns it off.
    const int32_t on = 2, off = 0;
    EXPECT_EQ((*instance)->NotificationReceived(AAX_eNotificationEvent_ASPreviewState, &on, sizeof on),
              AAX_SUCCESS);
    EXPECT_TRUE(preview->boolValue);
    EXPECT_EQ((*instance)->NotificationReceived(AAX_eNotificationEvent_ASPreviewState, &off, sizeof off),
              AAX_SUCCESS);
    EXPECT_FALSE(preview->boolValue);
    // An unrelated notification type leaves the preview untouched, so only the two bool sets
    // appear.
    EXPECT_EQ((*instance)->NotificationReceived(0x12345678, &on, sizeof on), AAX_SUCCESS);
    EXPECT_EQ(preview->sets, (std::vector<std::string>{"bool", "bool"}));
}

TEST_F(EffectParameters, PageTableHookRunsOnlyWithTheHostsTable)
{
    auto& e = *instance->get();
    // With no page table from the host, the hook does not run and the call succeeds.
    EXPECT_EQ(e.UpdatePageTable(1, 8, nullptr, nullptr), AAX_SUCCESS);
    EXPECT_TRUE(effect->pageTableHooks.empty());

    auto* table = new corvale::host::PageTable(host);
    // The test holds its own reference to the table and drops it once the call is done.
    table->AddRef();
    // With a table, the effect's hook receives the first two arguments, 2 and 16, and its result
    // becomes the call's result; the table's page count is queried once.
    EXPECT_EQ(e.UpdatePageTable(2, 16, host.unknown(), table->asUnknown()), AAX_ERROR_PLUGIN_BEGIN);
    EXPECT_EQ(effect->pageTableHooks, (std::vector<std::pair<uint32_t, int32_t>>{{2u, 16}}));
    EXPECT_EQ(count("PageTable.GetNumPages"), 1u);
    table->Release();

    AdapterShapedEffect plain;
    corvale::host::PageTable* second = new corvale::host::PageTable(host);
    second->AddRef();
    // The base class, without a hook override, answers AAX_ERROR_UNIMPLEMENTED even when given a
    // table.
    EXPECT_EQ(plain.UpdatePageTable(2, 16, nullptr, second->asUnknown()), AAX_ERROR_UNIMPLEMENTED);
    second->Release();
}

TEST_F(EffectParameters, OperationsLeftToDerivedClassesAnswerTheirConstants)
{
    auto& e = *instance->get();
    int32_t info = 7;
    // The unsupported query also clears its output to 0.
    EXPECT_EQ(e.GetParameterValueInfo("mix", 1, &info), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(info, 0);
    float values[2] = {};
    uint32_t ids[2] = {};
    EXPECT_EQ(e.GetCurveData(1, values, 2, values), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(e.GetCurveDataMeterIds(1, &ids[0], &ids[1]), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(e.GetCurveDataDisplayRange(1, &values[0], &values[1], &values[0], &values[1]),
              AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(e.RenderAudio_Hybrid(nullptr), AAX_ERROR_UNIMPLEMENTED);
    uint32_t written = 7;
    // Reading custom data succeeds with nothing written, so the written count is 0.
    EXPECT_EQ(e.GetCustomData(1, 4, values, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(e.SetCustomData(1, 4, values), AAX_SUCCESS);
    EXPECT_EQ(e.TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(e.DoMIDITransfers(), AAX_SUCCESS);
    EXPECT_EQ(e.UpdateParameterTouch("mix", 1), AAX_SUCCESS);

    unsigned char field[6];
    std::memset(field, 0xAB, sizeof field);
    // Exactly dataSize bytes are zeroed: 5 of the 6, while the sixth keeps its 0xAB fill.
    EXPECT_EQ(e.ResetFieldData(2, field, 5), AAX_SUCCESS);
    EXPECT_EQ(std::vector<unsigned char>(field, field + 6),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0xAB}));

    // The adapter is never initialized, so the controller and transport accessors find no host
    // wrappers.
    AdapterShapedEffect adapter;
    EXPECT_EQ(adapter.EffectInit(), AAX_SUCCESS);
    EXPECT_FALSE(adapter.hasHost());
}
