// No exception of the plug-in's own code reaches the host: where the host
// calls the library and the library runs a derived class's hook, a throw is
// traced and answered as a result code, and what the call had made goes
// again.

#include "EffectFixture.h"

#include "AAX_CEffectDirectData.h"
#include "AAX_CHostProcessor.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_SPlugInChunk.h"
#include "AAX_UIDs.h"
#include "CACFClassFactory.h"

#include "InstanceObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using HostCallBarrier = EffectFixture;

namespace
{

// What a throw of each kind is answered with, and the text traced for it.
struct ThrowCase
{
    // Used as the SCOPED_TRACE label.
    const char* name;
    // Throws the case's exception when the test effect's hook runs it.
    std::function<void()> raise;
    // The result expected back from the host call.
    AAX_Result answer;
    // The text expected after "exception caught: " in the single trace.
    std::string what;
};

const std::vector<ThrowCase>& throwCases()
{
    // A static local, so the entries are built once and stay alive while tests capture them by
    // reference. A ResultError with -20700 passes its code through as the answer; each other case
    // answers AAX_ERROR_UNKNOWN_EXCEPTION, and the Any case's trace joins message, function and
    // line.
    static const std::vector<ThrowCase> cases = {
        {"standard exception", [] { throw std::runtime_error("no memory for the processor"); },
         AAX_ERROR_UNKNOWN_EXCEPTION, "no memory for the processor"},
        {"result error", [] { throw AAX::Exception::ResultError(-20700); }, -20700,
         "plug-in defined error (-20700)"},
        // A call that threw never succeeded, whatever its error carries.
        {"result error carrying success", [] { throw AAX::Exception::ResultError(AAX_SUCCESS); },
         AAX_ERROR_UNKNOWN_EXCEPTION, "AAX_SUCCESS (0)"},
        {"library exception", [] { throw AAX::Exception::Any("broken", "EffectInit", "7"); },
         AAX_ERROR_UNKNOWN_EXCEPTION, "broken func:EffectInit line:7"},
        {"anything else", [] { throw 42; }, AAX_ERROR_UNKNOWN_EXCEPTION, "unknown"},
    };
    return cases;
}

// Makes the named hook of the test effect throw a standard exception whose
// text is the hook's name.
std::function<void(const std::string&)> throwIn(const std::string& name)
{
    // The name is captured by value, so the returned hook can outlive its argument; any hook other
    // than the named one returns without effect.
    return [name](const std::string& hook)
    {
        if (hook == name)
            throw std::runtime_error(hook);
    };
}

} // namespace

// For each throw kind, EffectInit is made to throw, and the test checks the answer, the trace, and
// that no parameter survives the failed Initialize.
TEST_F(HostCallBarrier, AThrowingSetUpIsAnsweredAndLeavesNothingMade)
{
    for (const ThrowCase& c : throwCases())
    {
        SCOPED_TRACE(c.name);
        host.log().clear();
        // Capturing c by reference holds because it refers into the static vector from throwCases.
        effect->hook = [&c](const std::string& hook)
        {
            if (hook == "EffectInit")
                c.raise();
        };
        // Taken before each attempt, so each iteration checks exactly one more uninitialize.
        const int uninitializesBefore = effect->uninitializes;

        EXPECT_EQ(instance->initialize(), c.answer);
        EXPECT_EQ(traces(),
                  std::vector<std::string>{"AAX_CEffectParameters::Initialize exception caught: " + c.what});
        // The derived class took back its part, then the library its own.
        EXPECT_EQ(effect->uninitializes, uninitializesBefore + 1);
        EXPECT_FALSE(effect->hasHostWrappers());
        int32_t n = -1;
        // A failed Initialize leaves zero parameters. The log is cleared each iteration, so five
        // registrations and five unregistrations belong to this one attempt.
        EXPECT_EQ((*instance)->GetNumberOfParameters(&n), AAX_SUCCESS);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(count("AutomationDelegate.RegisterParameter"), 5u);
        EXPECT_EQ(count("AutomationDelegate.UnregisterParameter"), 5u);
    }

    // A later Initialize starts from nothing: five parameters, one bypass
    // packet.
    host.log().clear();
    // An empty hook lets every later hook call return normally.
    effect->hook = [](const std::string&) {};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    int32_t n = 0;
    (*instance)->GetNumberOfParameters(&n);
    EXPECT_EQ(n, 5);
    // Bypass is set to 1.0 before GenerateCoefficients so that exactly one packet is posted,
    // showing the packet path works after the failed attempts.
    EXPECT_EQ((*instance)->UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0,
                                                          AAX_eUpdateSource_Unspecified),
              AAX_SUCCESS);
    EXPECT_EQ((*instance)->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(count("Controller.PostPacket"), 1u);
    EXPECT_TRUE(traces().empty());
}

TEST_F(HostCallBarrier, EveryHostCallThatRunsAHookAnswersItsThrow)
{
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    AAX_IACFEffectParameters_V4& e = *instance->get();
    // Made with new and given one reference here; the matching Release follows once all cases have
    // run.
    auto* table = new corvale::host::PageTable(host);
    table->AddRef();
    // Sized to its own struct with the controls ID; only GetChunk writes into it.
    AAX_SPlugInChunk chunk{};
    chunk.fSize = sizeof chunk;
    chunk.fChunkID = AAX_ControlsChunkID;
    // Restoring and comparing reach the parameter count only with a
    // well-formed chunk (a damaged one is answered before): the header alone.
    corvale::host::SavedChunk headerOnly(4);
    headerOnly.record()->fSize = 4;
    headerOnly.record()->fChunkID = AAX_ControlsChunkID;
    // The four data bytes are set to 1 so the record is fully written.
    std::memset(headerOnly.record()->fData, 1, 4);
    uint32_t size = 0;
    AAX_CBoolean equal = 0;

    struct Case
    {
        const char* call;
        const char* hook;
        std::function<AAX_Result()> run;
    };
    // Each case names the host call, the hook expected to run inside it, and the call itself; the
    // trace names the call and then the hook, e.g. "AAX_CEffectParameters::GetChunkSize exception
    // caught: GetNumberOfParameters".
    const std::vector<Case> cases = {
        {"GetChunkSize", "GetNumberOfParameters", [&] { return e.GetChunkSize(AAX_ControlsChunkID, &size); }},
        {"GetChunk", "GetNumberOfParameters", [&] { return e.GetChunk(AAX_ControlsChunkID, &chunk); }},
        {"SetChunk", "GetNumberOfParameters",
         [&] { return e.SetChunk(AAX_ControlsChunkID, headerOnly.record()); }},
        {"CompareActiveChunk", "GetNumberOfParameters",
         [&] { return e.CompareActiveChunk(headerOnly.record(), &equal); }},
        {"SetParameterNormalizedRelative", "GetParameterNormalizedValue",
         [&] { return e.SetParameterNormalizedRelative("mix", -0.5); }},
        {"UpdateParameterNormalizedRelative", "GetParameterNormalizedValue",
         [&] { return e.UpdateParameterNormalizedRelative("mix", -0.5); }},
        {"UpdatePageTable", "UpdatePageTable",
         [&] { return e.UpdatePageTable(2, 16, nullptr, table->asUnknown()); }},
        {"GenerateCoefficients", "GetParameter",
         [&]
         {
             // Bypass is changed first so that GenerateCoefficients has a packet to make and
             // reaches GetParameter, the hook that throws.
             e.UpdateParameterNormalizedValue(AAX_MasterBypassParameterID, 1.0,
                                              AAX_eUpdateSource_Unspecified);
             return e.GenerateCoefficients();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        host.log().clear();
        effect->hook = throwIn(c.hook);
        EXPECT_EQ(c.run(), AAX_ERROR_UNKNOWN_EXCEPTION);
        EXPECT_EQ(traces(), std::vector<std::string>{std::string("AAX_CEffectParameters::") + c.call +
                                                     " exception caught: " + c.hook});
    }
    // The hook is cleared before the page table is released, and before the follow-up checks,
    // which must not throw.
    effect->hook = [](const std::string&) {};
    table->Release();

    // The packet whose handler threw is still due and goes with the next
    // request.
    host.log().clear();
    // The bypass packet from the last case was never posted; this call sends it, so exactly one
    // post is logged.
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(count("Controller.PostPacket"), 1u);
    double value = 0.0;
    EXPECT_EQ(e.GetParameterNormalizedValue("mix", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 1.0) << "the relative change whose read threw changed nothing";
}

namespace
{

// A parameter of the plug-in whose named operation throws, with the
// operation's name as the exception's text.
class ThrowingParameter : public AAX_CParameter<float>
{
public:
    // A float parameter with the preview ID, default 0.25, a linear taper and a three-digit number
    // display.
    ThrowingParameter()
        : AAX_CParameter<float>(AAX_PreviewParameterID, AAX_CString("Preview"), 0.25f,
                                AAX_CLinearTaperDelegate<float, 0>(), AAX_CNumberDisplayDelegate<float, 3>(),
                                true)
    {
    }

    AAX_CParamID Identifier() const override
    {
        // Each override first checks `throwing` against its own name and then forwards to the
        // base, so one name makes exactly that operation throw.
        raiseIf("Identifier");
        return AAX_CParameter::Identifier();
    }
    const AAX_CString& Name() const override
    {
        raiseIf("Name");
        return AAX_CParameter::Name();
    }
    const AAX_CString& ShortenedName(int32_t n) const override
    {
        raiseIf("ShortenedName");
        return AAX_CParameter::ShortenedName(n);
    }
    bool Automatable() const override
    {
        raiseIf("Automatable");
        return AAX_CParameter::Automatable();
    }
    uint32_t GetNumberOfSteps() const override
    {
        raiseIf("GetNumberOfSteps");
        return AAX_CParameter::GetNumberOfSteps();
    }
    double GetNormalizedDefaultValue() const override
    {
        raiseIf("GetNormalizedDefaultValue");
        return AAX_CParameter::GetNormalizedDefaultValue();
    }
    void SetNormalizedDefaultValue(double value) override
    {
        raiseIf("SetNormalizedDefaultValue");
        AAX_CParameter::SetNormalizedDefaultValue(value);
    }
    AAX_EParameterType GetType() const override
    {
        raiseIf("GetType");
        return AAX_CParameter::GetType();
    }
    AAX_EParameterOrientation GetOrientation() const override
    {
        raiseIf("GetOrientation");
        return AAX_CParameter::GetOrientation();
    }
    bool GetNormalizedValueFromString(const AAX_CString& text, double* value) const override
    {
        raiseIf("GetNormalizedValueFromString");
        return AAX_CParameter::GetNormalizedValueFromString(text, value);
    }
    bool GetStringFromNormalizedValue(double value, int32_t n, AAX_CString& text) const override
    {
        raiseIf("GetStringFromNormalizedValue");
        return AAX_CParameter::GetStringFromNormalizedValue(value, n, text);
    }
    using AAX_CParameter::GetStringFromNormalizedValue;
    bool GetValueString(int32_t n, AAX_CString* text) const override
    {
        raiseIf("GetValueString");
        return AAX_CParameter::GetValueString(n, text);
    }
    using AAX_CParameter::GetValueString;
    double GetNormalizedValue() const override
    {
        raiseIf("GetNormalizedValue");
        return AAX_CParameter::GetNormalizedValue();
    }
    void SetNormalizedValue(double value) override
    {
        raiseIf("SetNormalizedValue");
        AAX_CParameter::SetNormalizedValue(value);
    }
    void UpdateNormalizedValue(double value) override
    {
        raiseIf("UpdateNormalizedValue");
        AAX_CParameter::UpdateNormalizedValue(value);
    }
    bool SetValueWithBool(bool value) override
    {
        raiseIf("SetValueWithBool");
        return AAX_CParameter::SetValueWithBool(value);
    }
    void Touch() override
    {
        raiseIf("Touch");
        AAX_CParameter::Touch();
    }
    void Release() override
    {
        raiseIf("Release");
        AAX_CParameter::Release();
    }

    std::string throwing; // the operation that throws; none when empty

private:
    // An empty `throwing` never equals any operation name passed here, so nothing throws.
    void raiseIf(const char* operation) const
    {
        if (throwing == operation)
            throw std::runtime_error(operation);
    }
};

} // namespace

TEST_F(HostCallBarrier, EveryParameterCallAnswersAThrowOfTheParameter)
{
    // Added after the five parameters of the effect, so its index reads back as 5 below.
    auto* preview = new ThrowingParameter;
    effect->extra = {preview};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    AAX_IACFEffectParameters_V4& e = *instance->get();
    const char* id = AAX_PreviewParameterID;
    AAX_CString text("0.5");
    AAX_CBoolean flag = 0;
    int32_t number = 0;
    double value = 0.0;
    AAX_EParameterType type{};
    AAX_EParameterOrientation orientation{};
    // Passed as the preview-state data; NotificationReceived is expected to reach SetValueWithBool
    // with it.
    const int32_t on = 1;

    struct Case
    {
        const char* call;
        const char* operation;
        std::function<AAX_Result()> run;
    };
    // Each case names the effect call, the parameter operation it reaches, and the call; the
    // throw's text is that operation's name.
    const std::vector<Case> cases = {
        {"NotificationReceived", "SetValueWithBool",
         [&] { return e.NotificationReceived(AAX_eNotificationEvent_ASPreviewState, &on, sizeof on); }},
        {"GetParameterIsAutomatable", "Automatable", [&] { return e.GetParameterIsAutomatable(id, &flag); }},
        {"GetParameterNumberOfSteps", "GetNumberOfSteps",
         [&] { return e.GetParameterNumberOfSteps(id, &number); }},
        {"GetParameterName", "Name", [&] { return e.GetParameterName(id, &text); }},
        {"GetParameterNameOfLength", "ShortenedName",
         [&] { return e.GetParameterNameOfLength(id, &text, 4); }},
        {"GetParameterDefaultNormalizedValue", "GetNormalizedDefaultValue",
         [&] { return e.GetParameterDefaultNormalizedValue(id, &value); }},
        {"SetParameterDefaultNormalizedValue", "SetNormalizedDefaultValue",
         [&] { return e.SetParameterDefaultNormalizedValue(id, 0.5); }},
        {"GetParameterType", "GetType", [&] { return e.GetParameterType(id, &type); }},
        {"GetParameterOrientation", "GetOrientation",
         [&] { return e.GetParameterOrientation(id, &orientation); }},
        {"GetParameterIndex", "Identifier", [&] { return e.GetParameterIndex(id, &number); }},
        {"GetParameterIDFromIndex", "Identifier", [&] { return e.GetParameterIDFromIndex(5, &text); }},
        {"GetParameterValueFromString", "GetNormalizedValueFromString",
         [&] { return e.GetParameterValueFromString(id, &value, AAX_CString("0.5")); }},
        {"GetParameterStringFromValue", "GetStringFromNormalizedValue",
         [&] { return e.GetParameterStringFromValue(id, 0.5, &text, 8); }},
        {"GetParameterValueString", "GetValueString",
         [&] { return e.GetParameterValueString(id, &text, 8); }},
        {"GetParameterNormalizedValue", "GetNormalizedValue",
         [&] { return e.GetParameterNormalizedValue(id, &value); }},
        {"SetParameterNormalizedValue", "SetNormalizedValue",
         [&] { return e.SetParameterNormalizedValue(id, 0.5); }},
        {"TouchParameter", "Touch", [&] { return e.TouchParameter(id); }},
        {"ReleaseParameter", "Release", [&] { return e.ReleaseParameter(id); }},
        {"UpdateParameterNormalizedValue", "UpdateNormalizedValue",
         [&] { return e.UpdateParameterNormalizedValue(id, 0.5, AAX_eUpdateSource_Unspecified); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        host.log().clear();
        // Setting a new name each iteration makes only the operation under test throw.
        preview->throwing = c.operation;
        EXPECT_EQ(c.run(), AAX_ERROR_UNKNOWN_EXCEPTION);
        EXPECT_EQ(traces(), std::vector<std::string>{std::string("AAX_CEffectParameters::") + c.call +
                                                     " exception caught: " + c.operation});
    }

    // The update that threw counted no change; the parameter answers again.
    preview->throwing.clear();
    // With nothing throwing, the change count is 0, the value is still the 0.25 default, and the
    // index is 5.
    EXPECT_EQ(e.GetNumberOfChanges(&number), AAX_SUCCESS);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(e.GetParameterNormalizedValue(id, &value), AAX_SUCCESS);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(e.GetParameterIndex(id, &number), AAX_SUCCESS);
    EXPECT_EQ(number, 5);
}

namespace
{

// InitOutputBounds is expected to run this override and answer its throw with
// AAX_ERROR_UNKNOWN_EXCEPTION.
struct ThrowingProcessor : AAX_CHostProcessor
{
    AAX_Result TranslateOutputBounds(int64_t, int64_t, int64_t&, int64_t&) override
    {
        throw std::runtime_error("bounds");
    }
};

// Both hooks throw; the using declarations expose Controller and the base TimerWakeup overload
// that takes an IACFUnknown*.
struct ThrowingDirectData : AAX_CEffectDirectData
{
    AAX_Result Initialize_PrivateDataAccess() override { throw std::runtime_error("private data"); }
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess*) override { throw std::runtime_error("timer"); }
    using AAX_CEffectDirectData::Controller;
    using AAX_CEffectDirectData::TimerWakeup;
};

// Given to the class factory as its creation function; the trace for its throw is expected to read
// "std::bad_alloc".
ACFRESULT ThrowingCreation(IACFUnknown*, IACFUnknown*, const acfIID&, void**)
{
    throw std::bad_alloc();
}

} // namespace

TEST_F(HostCallBarrier, OfflineDirectDataAndClassFactoryHooksAreGuardedToo)
{
    // One reference is taken here; the last line of the test releases it.
    auto* controller = new corvale::host::Controller(host);
    controller->AddRef();

    auto* processor = new ThrowingProcessor;
    processor->AddRef();
    int64_t start = 0, end = 0;
    EXPECT_EQ(processor->InitOutputBounds(1, 2, &start, &end), AAX_ERROR_UNKNOWN_EXCEPTION);
    processor->Release();

    auto* direct = new ThrowingDirectData;
    direct->AddRef();
    EXPECT_EQ(direct->Initialize(controller->asUnknown()), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(direct->Controller(), nullptr) << "nothing of the host is held after the throw";
    // The cast selects the IACFUnknown* overload made visible by the using declaration.
    EXPECT_EQ(direct->TimerWakeup(static_cast<IACFUnknown*>(nullptr)), AAX_ERROR_UNKNOWN_EXCEPTION);
    direct->Release();

    auto* factory = new CACFClassFactory(&ThrowingCreation);
    factory->AddRef();
    // Points at itself, a non-null value, so the test can see the failed creation write nullptr.
    void* made = &made;
    EXPECT_EQ(factory->CreateInstance(host.unknown(), nullptr, IID_IACFUnknown, &made),
              AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(made, nullptr);
    factory->Release();

    // The traces are expected in call order across the three objects, one for each guarded throw.
    EXPECT_EQ(traces(), (std::vector<std::string>{
                            "AAX_CHostProcessor::InitOutputBounds exception caught: bounds",
                            "AAX_CEffectDirectData::Initialize exception caught: private data",
                            "AAX_CEffectDirectData::TimerWakeup exception caught: timer",
                            "CACFClassFactory::CreateInstance exception caught: std::bad_alloc",
                        }));
    controller->Release();
}
