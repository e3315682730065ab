// The controller: the instance's context and requests by the controller
// versions the host offers, and copies of the host's page tables.

#include "InstanceFixture.h"

#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"

#include <map>
#include <memory>

using Controller = InstanceFixture;

namespace
{
// Every result-answering operation once, by name, with the version that
// declares it.
struct Outcome
{
    // The controller version that declares the operation; the test indexes offered[] with it
    // directly.
    int version;
    AAX_Result result;
};
// Calls every operation once on the same controller and keys each result by name; only the results
// are compared, so the output variables are never read.
std::map<std::string, Outcome> callEach(const AAX_IController& controller)
{
    AAX_CString text;
    AAX_CSampleRate rate;
    AAX_EStemFormat format;
    int32_t samples;
    AAX_CPropertyValue value = 0;
    AAX_EProperty property = AAX_eProperty_NoID;
    AAX_CTimeOfDay tod;
    float meter;
    AAX_CBoolean flag;
    uint32_t count;
    AAX_CTimestamp stamp;
    AAX_CTargetPlatform platform;
    AAX_CFieldIndex port;
    // sizeof counts the terminator, so the payload passed on is 4 bytes.
    const char payload[] = "abc";
    return {
        {"GetEffectID", {1, controller.GetEffectID(&text)}},
        {"GetSampleRate", {1, controller.GetSampleRate(&rate)}},
        {"GetInputStemFormat", {1, controller.GetInputStemFormat(&format)}},
        {"GetOutputStemFormat", {1, controller.GetOutputStemFormat(&format)}},
        {"GetSignalLatency", {1, controller.GetSignalLatency(&samples)}},
        {"GetCycleCount", {1, controller.GetCycleCount(AAX_eProperty_NoID, &value)}},
        {"GetTODLocation", {1, controller.GetTODLocation(&tod)}},
        {"SetSignalLatency", {1, controller.SetSignalLatency(64)}},
        {"SetCycleCount", {1, controller.SetCycleCount(&property, &value, 1)}},
        {"PostPacket", {1, controller.PostPacket(3, payload, sizeof payload)}},
        {"SendNotification", {2, controller.SendNotification(0x41424344)}},
        {"SendNotification with data", {2, controller.SendNotification(0x41424344, payload, sizeof payload)}},
        {"GetCurrentMeterValue", {1, controller.GetCurrentMeterValue(1, &meter)}},
        {"GetMeterPeakValue", {1, controller.GetMeterPeakValue(1, &meter)}},
        {"ClearMeterPeakValue", {1, controller.ClearMeterPeakValue(1)}},
        {"GetMeterClipped", {1, controller.GetMeterClipped(1, &flag)}},
        {"ClearMeterClipped", {1, controller.ClearMeterClipped(1)}},
        {"GetMeterCount", {1, controller.GetMeterCount(&count)}},
        {"GetNextMIDIPacket", {1, controller.GetNextMIDIPacket(&port, nullptr)}},
        {"GetHybridSignalLatency", {2, controller.GetHybridSignalLatency(&samples)}},
        {"GetCurrentAutomationTimestamp", {2, controller.GetCurrentAutomationTimestamp(&stamp)}},
        {"GetHostName", {2, controller.GetHostName(&text)}},
        {"GetPlugInTargetPlatform", {3, controller.GetPlugInTargetPlatform(&platform)}},
        {"GetIsAudioSuite", {3, controller.GetIsAudioSuite(&flag)}},
    };
}
} // namespace

TEST_F(Controller, AnswersByTheVersionsTheHostOffers)
{
    // The host's own answer is that no MIDI packet is waiting.
    host.scriptResult("Controller.GetNextMIDIPacket", AAX_SUCCESS);
    // Whether the wrapper is given a host object at all, and which of the three controller
    // versions the host answers.
    struct Case
    {
        bool hostObject, v1, v2, v3;
    };
    // All versions, version 1 only, versions 1 and 2, no version 1, and no host object.
    const Case cases[] = {
        {true, true, true, true},  {true, true, false, false}, {true, true, true, false},
        {true, false, true, true}, {false, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "host object " << c.hostObject << ", versions " << c.v1 << c.v2 << c.v3);
        enable({{&IID_IAAXControllerV1, c.v1}, {&IID_IAAXControllerV2, c.v2}, {&IID_IAAXControllerV3, c.v3}});
        // Index 0 is unused so that a version number indexes directly; e.g. {true, false, true,
        // true} gives {_, false, true, true}, so version-1 operations expect AAX_ERROR_NULL_OBJECT
        // while version-2 and version-3 ones succeed.
        const bool offered[] = {false, c.hostObject && c.v1, c.hostObject && c.v2, c.hostObject && c.v3};
        host.log().clear();
        // References are compared relative to this, so whatever the fixture already holds does not
        // count.
        const int64_t before = host.ledger().outstandingReferences();
        {
            // The wrapper lives only in this block, so the check after it sees everything that its
            // destruction releases.
            const AAX_VController wrapper(c.hostObject ? controllerUnknown() : nullptr);
            // Versions, both page-table controllers and the factory.
            const int64_t held = offered[1] + offered[2] + offered[3] + (c.hostObject ? 3 : 0);
            EXPECT_EQ(host.ledger().outstandingReferences() - before, held);
            for (const auto& [operation, outcome] : callEach(wrapper))
            {
                // A missing version 1 answers AAX_ERROR_NULL_OBJECT, a missing version 2 or 3
                // answers AAX_ERROR_UNIMPLEMENTED.
                const AAX_Result fallback =
                    outcome.version == 1 ? AAX_ERROR_NULL_OBJECT : AAX_ERROR_UNIMPLEMENTED;
                EXPECT_EQ(outcome.result, offered[outcome.version] ? AAX_SUCCESS : fallback) << operation;
            }
            // callEach sends two notifications, one without and one with data, and both reach the
            // host only through version 2.
            EXPECT_EQ(host.log().count("Controller.SendNotification"), offered[2] ? 2u : 0u);
            EXPECT_EQ(host.log().count("Controller.GetIsAudioSuite"), offered[3] ? 1u : 0u);
        }
        EXPECT_EQ(host.ledger().outstandingReferences(), before) << "one release per interface held";
    }
}

// Without versions 2 and 3 the two operations treat their outputs differently: the timestamp is
// zeroed (77 becomes 0) while the AudioSuite flag keeps its 5.
TEST_F(Controller, MissingVersionsLeaveOrSetOutputsAsDocumented)
{
    enable({{&IID_IAAXControllerV2, false}, {&IID_IAAXControllerV3, false}});
    const AAX_VController wrapper(controllerUnknown());
    AAX_CTimestamp stamp = 77;
    EXPECT_EQ(wrapper.GetCurrentAutomationTimestamp(&stamp), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(stamp, 0);
    AAX_CBoolean audioSuite = 5;
    EXPECT_EQ(wrapper.GetIsAudioSuite(&audioSuite), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(audioSuite, 5);
}

TEST_F(Controller, PassesArgumentsAndTheHostsAnswersOn)
{
    // The output stem format is not set here, yet the test expects Stereo for it from the host's
    // controller.
    controller->settings().sampleRate = 44100.0f;
    controller->settings().inputStemFormat = AAX_eStemFormat_Mono;
    controller->settings().isAudioSuite = 1;
    const AAX_VController wrapper(controllerUnknown());

    AAX_CSampleRate rate = 0;
    AAX_EStemFormat input = AAX_eStemFormat_None, output = AAX_eStemFormat_None;
    AAX_CBoolean audioSuite = 0;
    EXPECT_EQ(wrapper.GetSampleRate(&rate), AAX_SUCCESS);
    EXPECT_EQ(wrapper.GetInputStemFormat(&input), AAX_SUCCESS);
    EXPECT_EQ(wrapper.GetOutputStemFormat(&output), AAX_SUCCESS);
    EXPECT_EQ(wrapper.GetIsAudioSuite(&audioSuite), AAX_SUCCESS);
    EXPECT_EQ(rate, 44100.0f);
    EXPECT_EQ(input, AAX_eStemFormat_Mono);
    EXPECT_EQ(output, AAX_eStemFormat_Stereo);
    EXPECT_EQ(audioSuite, 1);

    // A scripted host error must come back through the wrapper unchanged.
    host.scriptResult("Controller.PostPacket", -11);
    const uint8_t packet[4] = {};
    EXPECT_EQ(wrapper.PostPacket(3, packet, 4), -11);
    EXPECT_EQ(wrapper.SetSignalLatency(0), AAX_SUCCESS);
    EXPECT_EQ(wrapper.SendNotification(0x41424344), AAX_SUCCESS);

    // The host logs pointers as "(pointer)" and null as "(null)", with numbers in decimal.
    EXPECT_EQ(host.log().named("Controller.PostPacket").at(0).args,
              (std::vector<std::string>{"3", "(pointer)", "4"}));
    EXPECT_EQ(host.log().named("Controller.SetSignalLatency").at(0).args, std::vector<std::string>{"0"});
    // The one-argument notification reaches the host as the data form with a null payload and size
    // 0.
    EXPECT_EQ(host.log().named("Controller.SendNotification").at(0).args,
              (std::vector<std::string>{std::to_string(0x41424344), "(null)", "0"}));
}

namespace
{
enum class Copy
{
    Effect,
    Layout,
    EffectFromFile,
    LayoutFromFile
};
// Gives the host operation's name, which the test prefixes with "PageTableController." both for
// scripting and for finding calls in the log.
const char* nameOf(Copy copy)
{
    switch (copy)
    {
    case Copy::Effect:
        return "CopyTableForEffect";
    case Copy::Layout:
        return "CopyTableForLayout";
    case Copy::EffectFromFile:
        return "CopyTableForEffectFromFile";
    case Copy::LayoutFromFile:
        return "CopyTableForLayoutFromFile";
    }
    return "";
}
// The caller owns the returned table; null means the wrapper handed back no table.
std::unique_ptr<AAX_IPageTable> makeCopy(const AAX_IController& controller, Copy copy)
{
    switch (copy)
    {
    case Copy::Effect:
        return std::unique_ptr<AAX_IPageTable>(controller.CreateTableCopyForEffect(1, 2, 3, 4, 5));
    case Copy::Layout:
        return std::unique_ptr<AAX_IPageTable>(controller.CreateTableCopyForLayout("effect", "layout", 4, 5));
    case Copy::EffectFromFile:
        return std::unique_ptr<AAX_IPageTable>(
            controller.CreateTableCopyForEffectFromFile("/p.xml", AAX_eTextEncoding_UTF8, 1, 2, 3, 4, 5));
    case Copy::LayoutFromFile:
        return std::unique_ptr<AAX_IPageTable>(
            controller.CreateTableCopyForLayoutFromFile("/p.xml", AAX_eTextEncoding_UTF8, "layout", 4, 5));
    }
    return nullptr;
}
const Copy kCopies[] = {Copy::Effect, Copy::Layout, Copy::EffectFromFile, Copy::LayoutFromFile};
} // namespace

// Each case sets the host up differently, then every copy kind is requested on the same wrapper
// and checked for what reached the host, what it was handed, whether a table came back and which
// references stay held.
TEST_F(Controller, PageTableCopies)
{
    // fromFileReachesHost and copyReachesHost say whether the host's page-table operation is
    // called; answered says whether a table comes back once it is.
    struct Case
    {
        const char* label;
        std::function<void(corvale::host::Host&)> setUp;
        bool fromFileReachesHost; // the file copies need page-table controller version 2
        bool copyReachesHost;
        const char* tableHanded; // what the host's copy receives
        bool answered;
    };
    const Case cases[] = {
        {"host fills the copy", [](corvale::host::Host&) {}, true, true, "(page table)", true},
        {"host refuses the copy",
         [](corvale::host::Host& h)
         {
             for (const Copy copy : kCopies)
                 h.scriptResult(std::string("PageTableController.") + nameOf(copy), AAX_ERROR_NULL_ARGUMENT);
         },
         true, true, "(page table)", false},
        {"host answers the copy with a positive result",
         [](corvale::host::Host& h)
         {
             for (const Copy copy : kCopies)
                 h.scriptResult(std::string("PageTableController.") + nameOf(copy), 1);
         },
         true, true, "(page table)", false},
        {"no component factory",
         [](corvale::host::Host& h) {
             // The host refuses the query for its component factory, so no page table can be
             // created to hand over.
             h.scriptQuery(IID_IACFComponentFactory, {ACF_E_NOINTERFACE, false});
         },
         true, true, "(null)", false},
        {"factory answers 1 with a page table",
         [](corvale::host::Host& h) { h.scriptResult("Controller.CreateComponent", 1); }, true, true,
         "(null)", false},
        {"page tables not made",
         [](corvale::host::Host& h) { h.setClassEnabled(AAXCompID_PageTable, false); }, true, true, "(null)",
         false},
        {"no page-table controller version 2",
         [](corvale::host::Host& h) { h.setInterfaceEnabled(IID_IAAXPageTableControllerV2, false); }, false,
         true, "(page table)", true},
        {"no page-table controller",
         [](corvale::host::Host& h)
         {
             h.setInterfaceEnabled(IID_IAAXPageTableControllerV1, false);
             h.setInterfaceEnabled(IID_IAAXPageTableControllerV2, false);
         },
         false, false, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh host for each case, so scripted results and disabled classes or interfaces stay
        // within that case.
        corvale::host::Host caseHost;
        auto* const hostController = new corvale::host::Controller(caseHost);
        hostController->AddRef();
        // setUp runs before the wrapper is made, so interface changes are in force when the
        // wrapper queries the host.
        c.setUp(caseHost);
        {
            const AAX_VController wrapper(hostController->asUnknown());
            // Taken after the wrapper exists, so the references the wrapper itself holds are
            // excluded.
            const int64_t before = caseHost.ledger().outstandingReferences();
            for (const Copy copy : kCopies)
            {
                SCOPED_TRACE(nameOf(copy));
                const bool fromFile = copy == Copy::EffectFromFile || copy == Copy::LayoutFromFile;
                const bool reaches = fromFile ? c.fromFileReachesHost : c.copyReachesHost;
                caseHost.log().clear();
                const auto table = makeCopy(wrapper, copy);
                const auto calls = caseHost.log().named(std::string("PageTableController.") + nameOf(copy));
                // Only the "no component factory" case skips CreateComponent; it is picked out by
                // its label text.
                const bool factory = std::string(c.label) != "no component factory";
                // E.g. in "page tables not made" the factory is still asked once, yet the host is
                // handed "(null)".
                EXPECT_EQ(caseHost.log().count("Controller.CreateComponent"), reaches && factory ? 1u : 0u);
                ASSERT_EQ(calls.size(), reaches ? 1u : 0u);
                if (reaches)
                {
                    EXPECT_EQ(calls[0].args.back(), c.tableHanded);
                }
                // E.g. without page-table controller version 2 the two file copies return null,
                // while the other two still return tables.
                EXPECT_EQ(table != nullptr, reaches && c.answered);
                if (table != nullptr)
                {
                    EXPECT_TRUE(static_cast<AAX_VPageTable&>(*table).IsSupported());
                    // The two references belong to the table; they are released when it goes out
                    // of scope at the end of the iteration.
                    EXPECT_EQ(caseHost.ledger().outstandingReferences() - before, 2)
                        << "the table's two versions";
                    EXPECT_EQ(table->InsertPage(1), AAX_SUCCESS);
                }
                else
                {
                    EXPECT_EQ(caseHost.ledger().outstandingReferences(), before) << "nothing kept";
                }
            }
            // With every table gone, only the wrapper's references remain.
            EXPECT_EQ(caseHost.ledger().outstandingReferences(), before);
        }
        // This drops the test's reference taken at construction, so the ledger can then be checked
        // clear.
        hostController->Release();
        expectLedgerClear(caseHost);
    }
}
