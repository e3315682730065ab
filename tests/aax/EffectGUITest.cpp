// The GUI object: its interface, the order in which it calls the view hooks
// as the host initialises it and attaches and detaches host windows, what it
// holds of the host, and its pushing of every parameter to the view.

#include "LibraryFixture.h"
#include "ViewObjects.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_IController.h"
#include "AAX_ITransport.h"
#include "AAX_IViewContainer.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using corvale::host::InstanceController;
using corvale::host::ViewContainer;

namespace
{
// Five parameters "p0" to "p4"; the count and single identifiers can be made
// to fail.
class FiveParameterEffect : public AAX_CEffectParameters
{
public:
    // A failing countResult is returned before the count is written, so the caller's variable is
    // untouched.
    AAX_Result GetNumberOfParameters(int32_t* count) const override
    {
        if (countResult != AAX_SUCCESS)
            return countResult;
        *count = 5;
        return AAX_SUCCESS;
    }
    // Indices outside 0..4 and the one chosen as unreadable are refused; the default -1 matches no
    // valid index.
    AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* identifier) const override
    {
        if (index < 0 || index >= 5 || index == unreadableIndex)
            return AAX_ERROR_INVALID_PARAMETER_INDEX;
        identifier->Set(("p" + std::to_string(index)).c_str());
        return AAX_SUCCESS;
    }

    AAX_Result countResult = AAX_SUCCESS;
    int32_t unreadableIndex = -1;
};

// Records the hooks and ParameterUpdated in order, into a list that outlives
// it. Each container hook also records what it finds attached
// ("type/window") and the references that the plug-in holds on the host's
// view containers at that moment (the test holds one on each).
class RecordingGUI : public AAX_CEffectGUI
{
public:
    // Keeps only a reference to the event list, which the fixture owns, so the list can be read
    // after the GUI object is deleted.
    RecordingGUI(corvale::host::Host& h, std::vector<std::string>& record) : events(record), host(h) {}

    void CreateViewContents() override { record("CreateViewContents", "CreateViewContents"); }
    void CreateViewContainer() override
    {
        record("CreateViewContainer", "CreateViewContainer " + attached());
    }
    void DeleteViewContainer() override
    {
        record("DeleteViewContainer", "DeleteViewContainer " + attached());
    }
    AAX_Result ParameterUpdated(AAX_CParamID id) override
    {
        record("ParameterUpdated", std::string("ParameterUpdated ") + id);
        return AAX_SUCCESS;
    }

    using AAX_CEffectGUI::Controller;
    using AAX_CEffectGUI::GetEffectParameters;
    using AAX_CEffectGUI::GetViewContainer;
    using AAX_CEffectGUI::GetViewContainerPtr;
    using AAX_CEffectGUI::GetViewContainerType;
    using AAX_CEffectGUI::Transport;

    std::vector<std::string>& events;
    std::string throwingHook; // the hook that throws, after it is recorded

private:
    // The event is stored before any throw, so the list shows the hook that threw.
    void record(const std::string& hook, std::string event)
    {
        events.push_back(std::move(event));
        if (hook == throwingHook)
            throw std::runtime_error(hook);
    }
    // E.g. container A, attached with its window, gives "3/window refs 0"; the 2 subtracted are
    // the test's own reference on each container.
    std::string attached()
    {
        if (GetViewContainer() == nullptr)
            return "none";
        return std::to_string(GetViewContainerType()) + "/" +
               (GetViewContainerPtr() != nullptr ? "window" : "null") + " refs " +
               std::to_string(host.ledger().references("ViewContainerA") +
                              host.ledger().references("ViewContainerB") - 2);
    }
    corvale::host::Host& host;
};

// A GUI object held by the test as the host holds it, the instance's effect
// object answered by the controller, and two host windows.
class EffectGUI : public LibraryFixture
{
protected:
    // The test takes its own controller reference, gives the controller the effect through an
    // interface reference, and holds the GUI only through guiRef; each container's window is the
    // container itself, so GetViewContainerPtr can be compared with it, and B is made an NSView so
    // its attachment differs from A's.
    EffectGUI()
    {
        controller->AddRef();
        effect->QueryInterface(IID_IAAXEffectParametersV1, reinterpret_cast<void**>(&effectRef));
        controller->setEffectParameters(effectRef);
        gui->QueryInterface(IID_IAAXEffectGUIV1, reinterpret_cast<void**>(&guiRef));
        for (ViewContainer* container : {containerA, containerB})
        {
            container->settings().window = container;
            container->AddRef();
        }
        containerB->settings().type = AAX_eViewContainer_Type_NSView;
    }

    void TearDown() override
    {
        // guiRef is null once releaseGUI has run, so the GUI is never released twice.
        if (guiRef != nullptr)
            guiRef->Release();
        effectRef->Release();
        containerA->Release();
        containerB->Release();
        controller->Release();
        LibraryFixture::TearDown();
    }

    // Clears guiRef while releasing it, so TearDown skips the release.
    void releaseGUI() { std::exchange(guiRef, nullptr)->Release(); }

    InstanceController* controller = new InstanceController(host);
    FiveParameterEffect* effect = new FiveParameterEffect;
    IACFUnknown* effectRef = nullptr;
    std::vector<std::string> events;
    RecordingGUI* gui = new RecordingGUI(host, events);
    AAX_IACFEffectGUI* guiRef = nullptr;
    ViewContainer* containerA = new ViewContainer(host, "ViewContainerA");
    ViewContainer* containerB = new ViewContainer(host, "ViewContainerB");
};

// The order in which every attach pushes the five parameters to the view.
const std::vector<std::string> kFiveUpdates = {"ParameterUpdated p0", "ParameterUpdated p1",
                                               "ParameterUpdated p2", "ParameterUpdated p3",
                                               "ParameterUpdated p4"};

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST_F(EffectGUI, AnswersItsOwnInterfaceAndIsCountedWhileAlive)
{
    EXPECT_EQ(gui->GetRefCount(), 1);
    EXPECT_EQ(static_cast<void*>(guiRef), static_cast<AAX_IEffectGUI*>(gui));

    for (const acfIID* iid : {&IID_IAAXEffectGUIV1, &IID_IACFUnknown, &IID_IAAXEffectParametersV1})
        EXPECT_EQ(guiRef->QueryInterface(*iid, nullptr), ACF_E_INVALIDARG);
    EXPECT_EQ(gui->GetRefCount(), 1);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(guiRef->QueryInterface(IID_IAAXEffectParametersV1, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IACFUnknown* unknown = nullptr;
    ASSERT_EQ(guiRef->QueryInterface(IID_IACFUnknown, reinterpret_cast<void**>(&unknown)), ACF_OK);
    EXPECT_EQ(unknown, gui->GetPrivateUnknown());
    // The interface and the private unknown share one count: 1 from guiRef, 1 from unknown, 1 from
    // this AddRef makes 3.
    EXPECT_EQ(guiRef->AddRef(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(guiRef->Release(), 1u);

    const int32_t live = CACFUnknown::GetActiveObjectCount();
    // The last release deletes the object, so the live count falls by one.
    releaseGUI();
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), live - 1);
}

TEST_F(EffectGUI, InitializeHoldsTheInstanceAndBuildsTheViewContents)
{
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->GetEffectParameters(), nullptr);
    // Initialize takes a reference on the effect object, raising its count from 1 to 2, and the
    // controller answers the host's 48000 Hz and 120 tempo.
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);

    EXPECT_EQ(gui->GetEffectParameters(), static_cast<AAX_IEffectParameters*>(effect));
    EXPECT_EQ(effect->GetRefCount(), 2);
    AAX_CSampleRate rate = 0;
    ASSERT_NE(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Controller()->GetSampleRate(&rate), AAX_SUCCESS);
    EXPECT_EQ(rate, 48000.0f);
    double tempo = 0;
    ASSERT_NE(gui->Transport(), nullptr);
    EXPECT_EQ(gui->Transport()->GetCurrentTempo(&tempo), AAX_SUCCESS);
    EXPECT_EQ(tempo, 120.0);
    EXPECT_EQ(events, std::vector<std::string>{"CreateViewContents"});

    // Uninitialize drops the controller, the transport and the effect reference again.
    EXPECT_EQ(guiRef->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_EQ(gui->GetEffectParameters(), nullptr);
    EXPECT_EQ(effect->GetRefCount(), 1);
    EXPECT_EQ(host.ledger().references("Controller"), 1) << "only the test's own reference";
    // Nothing was attached, so no hook ran.
    EXPECT_EQ(events, std::vector<std::string>{"CreateViewContents"});
}

TEST_F(EffectGUI, InitializeWithoutControllerIsRefused)
{
    // A null controller is refused, yet Controller() still returns an object, whose calls answer
    // AAX_ERROR_NULL_OBJECT, and no hook runs.
    EXPECT_EQ(guiRef->Initialize(nullptr), AAX_ERROR_NOT_INITIALIZED);
    ASSERT_NE(gui->Controller(), nullptr);
    AAX_CSampleRate rate = 0;
    EXPECT_EQ(gui->Controller()->GetSampleRate(&rate), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_EQ(gui->GetEffectParameters(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(EffectGUI, ControllerWithoutEffectParametersLeavesNothingToUpdate)
{
    controller->setEffectParameters(nullptr);
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(gui->GetEffectParameters(), nullptr);
    EXPECT_NE(gui->Transport(), nullptr);
    // With no effect object there is nothing to push, so no ParameterUpdated follows the attach.
    EXPECT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(events,
              (std::vector<std::string>{"CreateViewContents", "CreateViewContainer 3/window refs 0"}));
}

// Attach A, attach B, detach, detach again: the hooks in order, what each
// finds attached, and the references held on the host's windows (none: the
// host lends them).
TEST_F(EffectGUI, AttachesAndDetachesInTheHostsOrder)
{
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(gui->GetViewContainerType(), AAX_eViewContainer_Type_HWND);
    EXPECT_EQ(gui->GetViewContainerPtr(), containerA);
    // Attaching B over A runs CreateViewContainer for B with no DeleteViewContainer for A in
    // between, as the expected events show.
    EXPECT_EQ(guiRef->SetViewContainer(containerB->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(host.ledger().references("ViewContainerA"), 1) << "the replaced wrapper released nothing";
    // The detach hook still sees B attached ("1/window"); only after it is the state cleared.
    EXPECT_EQ(guiRef->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(gui->GetViewContainer(), nullptr);
    EXPECT_EQ(gui->GetViewContainerType(), AAX_eViewContainer_Type_NULL);
    EXPECT_EQ(gui->GetViewContainerPtr(), nullptr);
    // A second detach with nothing attached still runs DeleteViewContainer, which then finds
    // "none".
    EXPECT_EQ(guiRef->SetViewContainer(nullptr), AAX_SUCCESS);

    EXPECT_EQ(events, concat({{"CreateViewContents", "CreateViewContainer 3/window refs 0"},
                              kFiveUpdates,
                              {"CreateViewContainer 1/window refs 0"},
                              kFiveUpdates,
                              {"DeleteViewContainer 1/window refs 0", "DeleteViewContainer none"}}));
    EXPECT_EQ(host.ledger().references("ViewContainerB"), 1);
}

TEST_F(EffectGUI, UninitializeDetachesThroughTheHook)
{
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);
    ASSERT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    events.clear();

    // Uninitialize runs the detach hook while the container is still attached, before dropping the
    // controller.
    EXPECT_EQ(guiRef->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(events, std::vector<std::string>{"DeleteViewContainer 3/window refs 0"});
    EXPECT_EQ(gui->GetViewContainer(), nullptr);
    EXPECT_EQ(host.ledger().references("ViewContainerA"), 1);
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);

    events.clear();
    // With the view already detached, releasing the GUI runs no hook.
    releaseGUI();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(effect->GetRefCount(), 1);
}

TEST_F(EffectGUI, DestructionWithAContainerAttachedCallsNoHookAndReleasesTheController)
{
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);
    ASSERT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    events.clear();

    // Destroyed with A still attached, the GUI runs no hook, yet it leaves no reference on the
    // controller, the transport or the effect object.
    releaseGUI();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(host.ledger().references("ViewContainerA"), 1);
    EXPECT_EQ(host.ledger().references("Controller"), 1);
    EXPECT_EQ(host.ledger().references("Transport"), 1) << "held by the controller only";
    EXPECT_EQ(effect->GetRefCount(), 1);
}

TEST_F(EffectGUI, ParameterUpdatesSkipWhatCannotBeRead)
{
    ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);

    effect->unreadableIndex = 2;
    // Index 2 is refused, so p2 is skipped without any trace while the other four are still
    // pushed.
    ASSERT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(events, (std::vector<std::string>{"CreateViewContents", "CreateViewContainer 3/window refs 0",
                                                "ParameterUpdated p0", "ParameterUpdated p1",
                                                "ParameterUpdated p3", "ParameterUpdated p4"}));
    EXPECT_TRUE(traces().empty());

    events.clear();
    // Host services are set here, so the trace from the failed count reaches the host log.
    AAX_CHostServices::Set(host.unknown());
    effect->countResult = AAX_ERROR_NULL_OBJECT;
    // With the count unreadable nothing is pushed at all, and exactly one trace is written.
    ASSERT_EQ(guiRef->SetViewContainer(containerB->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(events, std::vector<std::string>{"CreateViewContainer 1/window refs 0"});
    EXPECT_EQ(traces(), std::vector<std::string>{
                            "AAX_CEffectGUI::UpdateAllParameters - error getting the number of parameters"});
    // The trace's first argument is logged in decimal.
    EXPECT_EQ(host.log().named("HostServices.Trace").at(0).args.at(0), std::to_string(0x10000000));
}

TEST_F(EffectGUI, BaseOperationsAnswerFixedResults)
{
    // A GUI object with nothing but the hooks answers the host's remaining calls.
    AAX_Point size{1.0f, 2.0f};
    AAX_Rect rect;
    AAX_CString label;
    const uint32_t data = 1;
    // Each answer is taken while the array is built, in the order listed.
    const struct
    {
        const char* operation;
        AAX_Result answer;
        AAX_Result expected;
    } cases[] = {
        {"NotificationReceived", guiRef->NotificationReceived(0x41535076, &data, sizeof data), AAX_SUCCESS},
        {"GetViewSize", guiRef->GetViewSize(&size), AAX_SUCCESS},
        {"Draw", guiRef->Draw(&rect), AAX_SUCCESS},
        {"TimerWakeup", guiRef->TimerWakeup(), AAX_SUCCESS},
        {"ParameterUpdated", gui->AAX_CEffectGUI::ParameterUpdated("p0"), AAX_SUCCESS},
        {"GetCustomLabel", guiRef->GetCustomLabel(AAX_ePlugInStrings_Analysis, &label),
         AAX_ERROR_NULL_OBJECT},
        {"SetControlHighlightInfo", guiRef->SetControlHighlightInfo("p0", 1, AAX_eHighlightColor_Red),
         AAX_SUCCESS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.operation;
    EXPECT_EQ(size.vert, 1.0f);
    EXPECT_EQ(size.horz, 2.0f);
    EXPECT_TRUE(events.empty());
}

// The host's whole order through the GUI interface, as its driver makes it.
TEST_F(EffectGUI, HostDrivesTheObjectThroughItsInterface)
{
    corvale::host::GuiDriver driver(host, gui->GetPrivateUnknown());
    // False means the driver obtained the GUI interface from the private unknown.
    ASSERT_FALSE(driver.refused());
    AAX_Point size;
    EXPECT_EQ(driver.initialize(controller->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(driver.attach(containerA->asUnknown()), AAX_SUCCESS);
    EXPECT_EQ(driver.viewSize(size), AAX_SUCCESS);
    EXPECT_EQ(driver.detach(), AAX_SUCCESS);
    EXPECT_EQ(driver.uninitialize(), AAX_SUCCESS);
    driver.release();

    // Only the GUI's own calls, each with its first logged argument.
    std::vector<std::string> calls;
    for (const auto& call : host.log().all())
        if (call.name.rfind("GUI.", 0) == 0)
            calls.push_back(call.name + " " + call.args.front());
    EXPECT_EQ(calls, (std::vector<std::string>{"GUI.Initialize 0", "GUI.SetViewContainer (pointer)",
                                               "GUI.GetViewSize 0", "GUI.SetViewContainer (null)",
                                               "GUI.Uninitialize 0"}));
    EXPECT_EQ(events, concat({{"CreateViewContents", "CreateViewContainer 3/window refs 0"},
                              kFiveUpdates,
                              {"DeleteViewContainer 3/window refs 0"}}));
    // After the driver's release only the test's reference remains.
    EXPECT_EQ(gui->GetRefCount(), 1);
}

// A view hook that throws: the host gets an error answer, the throw is
// traced, and the GUI object is left as if the call had not been made.
TEST_F(EffectGUI, ThrowingViewHooksAreAnsweredAndLeaveNothingAttached)
{
    AAX_CHostServices::Set(host.unknown());
    gui->throwingHook = "CreateViewContents";
    // A throw in CreateViewContents makes Initialize answer an error and drop the controller, the
    // transport and the effect reference it had taken.
    EXPECT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_EQ(gui->GetEffectParameters(), nullptr);
    EXPECT_EQ(effect->GetRefCount(), 1);

    // The hook is cleared before each Initialize, so only SetViewContainer throws; a throw while
    // attaching, even during the parameter push, runs the detach hook.
    for (const char* hook : {"CreateViewContainer", "ParameterUpdated"})
    {
        SCOPED_TRACE(hook);
        gui->throwingHook.clear();
        ASSERT_EQ(guiRef->Initialize(controller->asUnknown()), AAX_SUCCESS);
        events.clear();
        gui->throwingHook = hook;
        EXPECT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_ERROR_UNKNOWN_EXCEPTION);
        // The view is taken out again, while the wrapper still exists.
        EXPECT_EQ(events.back(), "DeleteViewContainer 3/window refs 0");
        EXPECT_EQ(gui->GetViewContainer(), nullptr);
        EXPECT_EQ(host.ledger().references("ViewContainerA"), 1);
    }

    // A throwing detach still drops the container; so does Uninitialize.
    gui->throwingHook.clear();
    ASSERT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    gui->throwingHook = "DeleteViewContainer";
    // The throwing detach still leaves nothing attached.
    EXPECT_EQ(guiRef->SetViewContainer(nullptr), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(gui->GetViewContainer(), nullptr);
    gui->throwingHook.clear();
    ASSERT_EQ(guiRef->SetViewContainer(containerA->asUnknown()), AAX_SUCCESS);
    gui->throwingHook = "DeleteViewContainer";
    // Uninitialize detaches through the same hook, so its trace also names SetViewContainer.
    EXPECT_EQ(guiRef->Uninitialize(), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(gui->GetViewContainer(), nullptr);
    EXPECT_EQ(gui->Controller(), nullptr);
    EXPECT_EQ(effect->GetRefCount(), 1);
    EXPECT_EQ(host.ledger().references("ViewContainerA"), 1);

    // One trace per caught throw, ending in the exception's text, which record sets to the hook's
    // name.
    const std::vector<std::string> expected = {
        "AAX_CEffectGUI::Initialize exception caught: CreateViewContents",
        "AAX_CEffectGUI::SetViewContainer exception caught: CreateViewContainer",
        "AAX_CEffectGUI::SetViewContainer exception caught: ParameterUpdated",
        "AAX_CEffectGUI::SetViewContainer exception caught: DeleteViewContainer",
        "AAX_CEffectGUI::SetViewContainer exception caught: DeleteViewContainer"};
    EXPECT_EQ(traces(), expected);
}
