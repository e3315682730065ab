// Registration of the plug-in: what the host receives, the answer and
// references afterwards, and how failures are answered and traced.

#include "DescriptionFixture.h"

#include "DescriptionHost.h"

#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_ICollection.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_Init.h"
#include "AAX_UIDs.h"
#include "CACFUnknown.h"
#include "IACFComponentFactory.h"

#include <stdexcept>

using corvale::host::Call;
using corvale::host::descriptionHostOf;
using corvale::host::FieldRecord;
using namespace corvale::test;

namespace
{

std::vector<std::string> lines(const std::vector<Call>& calls)
{
    // Joins each call's name and arguments with single spaces, so the whole log can be compared as
    // text. A call with no arguments becomes just its name.
    std::vector<std::string> text;
    for (const Call& call : calls)
    {
        std::string line = call.name;
        for (const std::string& arg : call.args)
            line += " " + arg;
        text.push_back(line);
    }
    return text;
}

// The calls that describe one component; n counts components and maps.
// A query logged right after a CreateComponent or an acquisition is the
// host's own: its factory asks the new object for the interface it delivers.
std::vector<std::string> componentCalls(int n, int32_t format)
{
    // The host numbers the descriptors and maps it creates from 1, in order of creation. Component
    // n therefore pairs with property map n. The stem format is the only value that differs
    // between components, together with the two plug-in IDs derived from it.
    const std::string c = "ComponentDescriptor" + std::to_string(n);
    const std::string m = "PropertyMap" + std::to_string(n);
    return {"HostUnknown.QueryInterface {382B6A96-7FD0-11D6-BCFE-00306542A024}",
            "HostUnknown.CreateComponent ComponentDescriptor {96E42C2D-E2BC-51EF-61C7-48994AEB0CDA}",
            c + ".QueryInterface {96E42C2D-E2BC-51EF-61C7-48994AEB0CDA}",
            c + ".QueryInterface {1895259E-AAA9-4F0F-A985-149837B76F89}",
            c + ".QueryInterface {979CFCD4-2BCB-43AE-9CD0-2D0ECD2ADCD5}",
            c + ".AddAudioIn 0",
            c + ".AddAudioOut 1",
            c + ".AddAudioBufferLength 2",
            c + ".AddDataInPort 3 4 1",
            c + ".AddPrivateData 6 8 0",
            c + ".AddPrivateData 7 4 0",
            c + ".AddPrivateData 8 8 0",
            "HostUnknown.QueryInterface {382B6A96-7FD0-11D6-BCFE-00306542A024}",
            "HostUnknown.CreateComponent PropertyMap {96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE}",
            m + ".QueryInterface {96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE}",
            m + ".QueryInterface {7177DF80-7C9C-11E2-B92A-0800200C9A66}",
            m + ".QueryInterface {6D4AB208-D34B-4368-B4F1-58BC243F45C9}",
            "HostUnknown.QueryInterface {E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5}",
            "DescriptionHost.QueryInterface {E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5}",
            m + ".AddProperty 11 1416785527", // 'Trnw'
            m + ".AddProperty 12 1131574892", // 'Crvl'
            m + ".AddProperty 60 1",
            m + ".AddProperty 51 " + std::to_string(format),
            m + ".AddProperty 52 " + std::to_string(format),
            m + ".AddProperty 151 0",
            m + ".AddProperty 13 " + std::to_string(NativePlugInID(format)),
            m + ".AddProperty 14 " + std::to_string(AudioSuitePlugInID(format)),
            m + ".AddProperty 304 1",
            m + ".AddProperty 309 1",
            c + ".AddPrivateData 9 8 0",
            c + ".AddProcessProc_Native (pointer) (pointer) (null) (null) (null)",
            "EffectDescriptor1.AddComponent " + c};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // `a` is taken by value, so its copy is extended and returned. This lets expected lists be
    // chained with +.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class Registration : public DescriptionFixture
{
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        // The fixture's own setup calls are cleared, so each test sees only what registration
        // logs.
        host.log().clear();
    }
};

TEST_F(Registration, HostReceivesEveryCallInOrder)
{
    IACFUnknown* definition = nullptr;
    // The host's reference to the definition is released so the fixture ends without it.
    ASSERT_EQ(AAXRegisterPlugin(host.unknown(), &definition), AAX_SUCCESS);
    ASSERT_NE(definition, nullptr);
    definition->Release();

    // The expected order is: description-host queries, collection creation, feature properties,
    // the effect descriptor with its name, category and two procedure pointers, then the mono
    // component before the stereo one, and last the collection's own settings. The package name is
    // expected twice.
    const std::vector<std::string> expected =
        std::vector<std::string>{
            "HostUnknown.QueryInterface {E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5}",
            "DescriptionHost.QueryInterface {E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5}",
            "HostUnknown.QueryInterface {E51741F1-7FCF-11D6-AAC3-00306542A024}",
            "DescriptionHost.QueryInterface {E51741F1-7FCF-11D6-AAC3-00306542A024}",
            "HostUnknown.QueryInterface {382B6A96-7FD0-11D6-BCFE-00306542A024}",
            "HostUnknown.CreateComponent Collection {96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA}",
            "Collection1.QueryInterface {96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA}",
            "DescriptionHost.AcquireFeatureProperties {729DD3E6-D3DC-484C-9169-F064A012601D}",
            "FeatureInfo1.QueryInterface {00000000-0000-0000-C000-000000000046}",
            "FeatureInfo1.QueryInterface {24545609-A7C4-44D4-ABB8-CF13EA9D0BDF}",
            "HostUnknown.QueryInterface {382B6A96-7FD0-11D6-BCFE-00306542A024}",
            "HostUnknown.CreateComponent EffectDescriptor {96D42C2D-EBBC-41EF-D1CB-499442E40FDA}",
            "EffectDescriptor1.QueryInterface {96D42C2D-EBBC-41EF-D1CB-499442E40FDA}",
            "EffectDescriptor1.QueryInterface {41ECCC52-416B-4072-84BD-40B05210A74C}",
            "EffectDescriptor1.AddName Corvale",
            "EffectDescriptor1.AddCategory 8256", // 0x2040
            "EffectDescriptor1.AddProcPtr (pointer) 1",
            "EffectDescriptor1.AddProcPtr (pointer) 0",
        } +
        componentCalls(1, AAX_eStemFormat_Mono) + componentCalls(2, AAX_eStemFormat_Stereo) +
        std::vector<std::string>{
            "Collection1.AddEffect com.Tarnwell.Corvale EffectDescriptor1",
            "Collection1.SetManufacturerName Tarnwell",
            "Collection1.AddPackageName Corvale",
            "Collection1.AddPackageName Corvale",
            "Collection1.SetPackageVersion 66048", // 0x10200
            "Collection1.QueryInterface {00EEF015-7FD0-11D6-8485-00306542A024}",
        };
    // The whole log is compared in order, so any added, missing or reordered call fails the test.
    EXPECT_EQ(lines(host.log().all()), expected);
}

TEST_F(Registration, AnswersTheDefinitionAndLeavesOnlyItsReference)
{
    // These counts, taken before registration, let the checks below measure only what registration
    // leaves behind.
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    const int64_t hostReferencesBefore = host.ledger().outstandingReferences();
    const size_t hostObjectsBefore = host.ledger().liveObjects();
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(AAXRegisterPlugin(host.unknown(), &definition), AAX_SUCCESS);
    ASSERT_NE(definition, nullptr);

    // Everything made during registration is gone except the definition,
    // which is the host's collection with the one reference the host got.
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
    // One more reference and one more live host object: the definition handed out.
    EXPECT_EQ(host.ledger().outstandingReferences(), hostReferencesBefore + 1) << host.ledger().report();
    EXPECT_EQ(host.ledger().liveObjects(), hostObjectsBefore + 1) << host.ledger().report();
    // A return of 0 from Release shows the definition held its last reference.
    EXPECT_EQ(definition->Release(), 0u);
}

TEST_F(Registration, HostRecordsOneEffectWithTwoComponentsMonoThenStereo)
{
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(AAXRegisterPlugin(host.unknown(), &definition), AAX_SUCCESS);
    definition->Release();

    const auto& received = descriptionHostOf(host).received;
    EXPECT_EQ(received.manufacturerName, "Tarnwell");
    EXPECT_EQ(received.packageNames, (std::vector<std::string>{"Corvale", "Corvale"}));
    EXPECT_EQ(received.packageVersion, 0x10200u);
    ASSERT_EQ(received.effects.size(), 1u);

    const auto& effect = received.effects[0];
    EXPECT_EQ(effect.id, "com.Tarnwell.Corvale");
    EXPECT_EQ(effect.names, std::vector<std::string>{"Corvale"});
    EXPECT_EQ(effect.categories, std::vector<uint32_t>{0x2040});
    EXPECT_TRUE(effect.meters.empty());
    EXPECT_TRUE(effect.resources.empty());
    // The GUI creation procedure is expected first, then the effect-parameters creation procedure.
    ASSERT_EQ(effect.procPtrs.size(), 2u);
    EXPECT_EQ(effect.procPtrs[0].procedure, GuiCreationProcedure());
    EXPECT_EQ(effect.procPtrs[0].selector, kAAX_ProcPtrID_Create_EffectGUI);
    EXPECT_EQ(effect.procPtrs[1].procedure, EffectCreationProcedure());
    EXPECT_EQ(effect.procPtrs[1].selector, kAAX_ProcPtrID_Create_EffectParameters);

    ASSERT_EQ(effect.components.size(), 2u);
    // formats[i] gives the stem format of component i: mono first, then stereo.
    const int32_t formats[] = {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const auto& component = effect.components[i];
        // The order of fields includes PrivateData 9, which is added after the property map.
        const std::vector<std::pair<std::string, int32_t>> fields = {
            {"AudioIn", 0},     {"AudioOut", 1},    {"AudioBufferLength", 2}, {"DataInPort", 3},
            {"PrivateData", 6}, {"PrivateData", 7}, {"PrivateData", 8},       {"PrivateData", 9}};
        ASSERT_EQ(component.fields.size(), fields.size());
        for (size_t f = 0; f < fields.size(); ++f)
        {
            EXPECT_EQ(component.fields[f].kind, fields[f].first);
            EXPECT_EQ(component.fields[f].index, fields[f].second);
        }

        ASSERT_EQ(component.processProcs.size(), 1u);
        const auto& proc = component.processProcs[0];
        EXPECT_EQ(proc.kind, "Native");
        EXPECT_EQ(proc.procedure, ProcessProcedure());
        EXPECT_EQ(proc.instanceInit, nullptr);
        EXPECT_EQ(proc.background, nullptr);
        ASSERT_TRUE(proc.properties.has_value());
        const std::map<int32_t, int32_t> properties = {{11, 0x54726E77},
                                                       {12, 0x4372766C},
                                                       {60, 1},
                                                       {51, formats[i]},
                                                       {52, formats[i]},
                                                       {151, 0},
                                                       {13, NativePlugInID(formats[i])},
                                                       {14, AudioSuitePlugInID(formats[i])},
                                                       {304, 1},
                                                       {309, 1}};
        // These are the same property values the log check expects, read from the host's record
        // instead of its call log.
        EXPECT_EQ(proc.properties->values, properties);
        // No pointer property reached the host's map for either component.
        EXPECT_TRUE(proc.properties->pointers.empty());
    }
}

TEST_F(Registration, HostWithoutDescriptionHostIsStillDescribed)
{
    // With no description host, feature properties are never acquired, yet both components are
    // still described.
    host.setInterfaceEnabled(IID_IAAXDescriptionHostV1, false);
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(AAXRegisterPlugin(host.unknown(), &definition), AAX_SUCCESS);
    definition->Release();
    EXPECT_EQ(host.log().count("DescriptionHost.AcquireFeatureProperties"), 0u);
    EXPECT_EQ(descriptionHostOf(host).received.effects.at(0).components.size(), 2u);
}

TEST_F(Registration, NullOutPointerIsRefusedBeforeAnyWork)
{
    // A null out pointer returns ACF_E_INVALIDARG before registration makes any host call.
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), nullptr), ACF_E_INVALIDARG);
    EXPECT_TRUE(host.log().all().empty());
}

namespace
{

const std::string kNullObjectError = "AAX_ERROR_NULL_OBJECT (-20004)";

// One failure case. arrange alters the host before registration, descriptions replaces the
// description function, answer is the expected result, and traces lists the expected trace texts
// in order.
struct FailureCase
{
    const char* name;
    std::function<void(corvale::host::Host&)> arrange;
    EffectDescriptions descriptions;
    AAX_Result answer;
    std::vector<std::string> traces;
    bool definitionWritten; // whether the out pointer was set (to null)
};

} // namespace

TEST_F(Registration, FailuresAreAnsweredAndTraced)
{
    const auto none = [](corvale::host::Host&) {};
    // Returns a description function that throws its captured copy of the exception. Each case
    // therefore throws the type it was given.
    const auto throwing = [](auto exception)
    { return [exception](AAX_ICollection*) -> AAX_Result { throw exception; }; };
    // The first two cases are expected to set the out pointer to null. In the other cases the
    // pointer is left as it was. Only the cases where a result holder throws carry its extra trace
    // first.
    const std::vector<FailureCase> cases = {
        {"host makes no collection",
         [](corvale::host::Host& h) { h.setClassEnabled(AAXCompID_AAXCollection, false); },
         DescribeCorvale,
         AAX_ERROR_NULL_OBJECT,
         {"AAX_CheckedResult - throwing " + kNullObjectError,
          "AAXRegisterPlugin exception caught: " + kNullObjectError},
         true},
        {"host refuses the plug-in definition",
         [](corvale::host::Host& h) {
             h.scriptQuery(IID_IACFPluginDefinition, {ACF_E_NOINTERFACE, false});
         },
         DescribeCorvale,
         AAX_ERROR_NULL_OBJECT,
         {"AAX_CheckedResult - throwing " + kNullObjectError,
          "AAXRegisterPlugin exception caught: " + kNullObjectError},
         true},
        {"factory query succeeds with a null factory",
         [](corvale::host::Host& h) {
             h.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
         },
         DescribeCorvale,
         AAX_ERROR_UNKNOWN_EXCEPTION,
         {"AAXRegisterPlugin exception caught: unknown"},
         false},
        {"description fails",
         none,
         [](AAX_ICollection*) { return AAX_ERROR_NULL_OBJECT; },
         AAX_ERROR_NULL_OBJECT,
         {"AAX_CheckedResult - throwing " + kNullObjectError,
          "AAXRegisterPlugin exception caught: " + kNullObjectError},
         false},
        {"result error",
         none,
         throwing(AAX::Exception::ResultError(-20700)),
         -20700,
         {"AAXRegisterPlugin exception caught: plug-in defined error (-20700)"},
         false},
        {"library exception",
         none,
         throwing(AAX::Exception::Any("broken", "Describe", "12")),
         AAX_ERROR_UNKNOWN_EXCEPTION,
         {"AAXRegisterPlugin exception caught: broken func:Describe line:12"},
         false},
        {"standard exception",
         none,
         throwing(std::runtime_error("out of luck")),
         AAX_ERROR_UNKNOWN_EXCEPTION,
         {"AAXRegisterPlugin exception caught: out of luck"},
         false},
        {"anything else",
         none,
         throwing(42),
         AAX_ERROR_UNKNOWN_EXCEPTION,
         {"AAXRegisterPlugin exception caught: unknown"},
         false},
    };

    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh host per case keeps logs and reference ledgers apart. The host services are
        // cleared and then pointed at it, so traces land in this case's log.
        corvale::host::Host other;
        AAX_CHostServices::Set(nullptr);
        AAX_CHostServices::Set(other.unknown());
        c.arrange(other);
        SetEffectDescriptions(c.descriptions);

        const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
        // The address of the local host serves only as a marker that is never dereferenced. It
        // shows whether registration wrote the out pointer.
        IACFUnknown* const untouched = reinterpret_cast<IACFUnknown*>(&other);
        IACFUnknown* definition = untouched;
        EXPECT_EQ(AAXRegisterPlugin(other.unknown(), &definition), c.answer);
        EXPECT_EQ(definition, c.definitionWritten ? nullptr : untouched);
        // A failed registration must leave no plug-in objects alive.
        EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);

        // The registration traces at high priority; the result holder, before
        // it throws, at normal priority.
        std::vector<std::string> traces;
        for (const Call& call : other.log().named("HostServices.Trace"))
        {
            // A trace from the result holder is recognized by its "AAX_CheckedResult" prefix, and
            // its expected priority is chosen from that.
            const bool fromHolder = call.args.at(1).rfind("AAX_CheckedResult", 0) == 0;
            EXPECT_EQ(call.args.at(0), std::to_string(fromHolder ? AAX_eTracePriorityHost_Normal
                                                                 : AAX_eTracePriorityHost_High));
            traces.push_back(call.args.at(1));
        }
        EXPECT_EQ(traces, c.traces);

        // The host services are cleared before `other` is destroyed. The ledger check then expects
        // every host reference to have been returned.
        AAX_CHostServices::Set(nullptr);
        expectLedgerClear(other);
    }
}
