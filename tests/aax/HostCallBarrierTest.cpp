// No exception of the plug-in's own code reaches the host: where the host
// calls the library and the library runs a derived class's hook, a throw is
// traced and answered as a result code, and what the call had made goes
// again.

#include "EffectFixture.h"

#include "AAX_CEffectDirectData.h"
#include "AAX_CHostProcessor.h"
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
    const char* name;
    std::function<void()> raise;
    AAX_Result answer;
    std::string what;
};

const std::vector<ThrowCase>& throwCases()
{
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
    return [name](const std::string& hook)
    {
        if (hook == name)
            throw std::runtime_error(hook);
    };
}

} // namespace

TEST_F(HostCallBarrier, AThrowingSetUpIsAnsweredAndLeavesNothingMade)
{
    for (const ThrowCase& c : throwCases())
    {
        SCOPED_TRACE(c.name);
        host.log().clear();
        effect->hook = [&c](const std::string& hook)
        {
            if (hook == "EffectInit")
                c.raise();
        };
        const int uninitializesBefore = effect->uninitializes;

        EXPECT_EQ(instance->initialize(), c.answer);
        EXPECT_EQ(traces(),
                  std::vector<std::string>{"AAX_CEffectParameters::Initialize exception caught: " + c.what});
        // The derived class took back its part, then the library its own.
        EXPECT_EQ(effect->uninitializes, uninitializesBefore + 1);
        EXPECT_FALSE(effect->hasHostWrappers());
        int32_t n = -1;
        EXPECT_EQ((*instance)->GetNumberOfParameters(&n), AAX_SUCCESS);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(count("AutomationDelegate.RegisterParameter"), 5u);
        EXPECT_EQ(count("AutomationDelegate.UnregisterParameter"), 5u);
    }

    // A later Initialize starts from nothing: five parameters, one bypass
    // packet.
    host.log().clear();
    effect->hook = [](const std::string&) {};
    ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
    int32_t n = 0;
    (*instance)->GetNumberOfParameters(&n);
    EXPECT_EQ(n, 5);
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
    auto* table = new corvale::host::PageTable(host);
    table->AddRef();
    AAX_SPlugInChunk chunk{};
    chunk.fSize = sizeof chunk;
    chunk.fChunkID = AAX_ControlsChunkID;
    // Restoring and comparing reach the parameter count only with a
    // well-formed chunk (a damaged one is answered before): the header alone.
    corvale::host::SavedChunk headerOnly(4);
    headerOnly.record()->fSize = 4;
    headerOnly.record()->fChunkID = AAX_ControlsChunkID;
    std::memset(headerOnly.record()->fData, 1, 4);
    uint32_t size = 0;
    AAX_CBoolean equal = 0;

    struct Case
    {
        const char* call;
        const char* hook;
        std::function<AAX_Result()> run;
    };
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
    effect->hook = [](const std::string&) {};
    table->Release();

    // The packet whose handler threw is still due and goes with the next
    // request.
    host.log().clear();
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(count("Controller.PostPacket"), 1u);
    double value = 0.0;
    EXPECT_EQ(e.GetParameterNormalizedValue("mix", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 1.0) << "the relative change whose read threw changed nothing";
}

namespace
{

struct ThrowingProcessor : AAX_CHostProcessor
{
    AAX_Result TranslateOutputBounds(int64_t, int64_t, int64_t&, int64_t&) override
    {
        throw std::runtime_error("bounds");
    }
};

struct ThrowingDirectData : AAX_CEffectDirectData
{
    AAX_Result Initialize_PrivateDataAccess() override { throw std::runtime_error("private data"); }
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess*) override { throw std::runtime_error("timer"); }
    using AAX_CEffectDirectData::Controller;
    using AAX_CEffectDirectData::TimerWakeup;
};

ACFRESULT ThrowingCreation(IACFUnknown*, IACFUnknown*, const acfIID&, void**)
{
    throw std::bad_alloc();
}

} // namespace

TEST_F(HostCallBarrier, OfflineDirectDataAndClassFactoryHooksAreGuardedToo)
{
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
    EXPECT_EQ(direct->TimerWakeup(static_cast<IACFUnknown*>(nullptr)), AAX_ERROR_UNKNOWN_EXCEPTION);
    direct->Release();

    auto* factory = new CACFClassFactory(&ThrowingCreation);
    factory->AddRef();
    void* made = &made;
    EXPECT_EQ(factory->CreateInstance(host.unknown(), nullptr, IID_IACFUnknown, &made),
              AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(made, nullptr);
    factory->Release();

    EXPECT_EQ(traces(), (std::vector<std::string>{
                            "AAX_CHostProcessor::InitOutputBounds exception caught: bounds",
                            "AAX_CEffectDirectData::Initialize exception caught: private data",
                            "AAX_CEffectDirectData::TimerWakeup exception caught: timer",
                            "CACFClassFactory::CreateInstance exception caught: std::bad_alloc",
                        }));
    controller->Release();
}
