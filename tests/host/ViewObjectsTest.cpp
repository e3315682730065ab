// The host's view objects: the view container answers its three versions,
// each switchable, and logs what the plug-in asks of it; the instance
// controller answers the effect parameters with the instance's effect
// object; the GUI driver refuses an object that is no GUI object.

#include "HostFixture.h"
#include "ViewObjects.h"

#include "ACFPtr.h"
#include "AAX_UIDs.h"

#include <atomic>

using corvale::host::GuiDriver;
using corvale::host::InstanceController;
using corvale::host::ViewContainer;
using HostViewObjects = HostFixture;

namespace
{
// A plug-in object that answers every id with itself, counting references.
class AnyObject : public IACFUnknown
{
public:
    // Hands back itself for any id and adds one reference, so a test can count the references a
    // query gives out.
    ACFRESULT QueryInterface(const acfIID&, void** out) override
    {
        *out = this;
        AddRef();
        return ACF_OK;
    }
    uint32_t AddRef() override { return ++count; }
    // Release never deletes, because the one instance lives on the test's stack; only the count is
    // checked.
    uint32_t Release() override { return --count; }
    std::atomic<uint32_t> count{0};
};
} // namespace

// The container is lent: its answers add no reference to the host's own.
TEST_F(HostViewObjects, ViewContainerLendsEachVersionUntilSwitchedOff)
{
    ACFPtr<IACFUnknown> container;
    // The raw pointer is kept so that the reference count and the view size can be read beside the
    // interface.
    auto* const object = new ViewContainer(host);
    container = object->asUnknown();
    for (const acfIID* iid : {&IID_IAAXViewContainerV1, &IID_IAAXViewContainerV2, &IID_IAAXViewContainerV3})
    {
        void* itf = nullptr;
        EXPECT_EQ(container->QueryInterface(*iid, &itf), ACF_OK);
        EXPECT_NE(itf, nullptr);
        // The ACFPtr's reference is the only one counted; itf is a raw pointer and is never
        // released.
        EXPECT_EQ(object->referenceCount(), 1);
        // Versions are switched off one at a time and left off, yet each later version is still
        // answered, so switching one off touches no other.
        host.setInterfaceEnabled(*iid, false);
        EXPECT_EQ(container->QueryInterface(*iid, &itf), ACF_E_NOINTERFACE);
        EXPECT_EQ(itf, nullptr);
    }
}

TEST_F(HostViewObjects, ViewContainerLogsAndAnswersItsSettingsOrScript)
{
    ACFPtr<AAX_IACFViewContainer_V3> container;
    auto* const object = new ViewContainer(host);
    container = object;
    // Settings written straight onto the object are what GetModifiers reports.
    object->settings().modifiers = AAX_eModifiers_Shift;

    // Without a script GetType answers HWND; after scriptResult it answers NSView instead.
    EXPECT_EQ(container->GetType(), AAX_eViewContainer_Type_HWND);
    host.scriptResult("ViewContainer.GetType", AAX_eViewContainer_Type_NSView);
    EXPECT_EQ(container->GetType(), AAX_eViewContainer_Type_NSView);
    EXPECT_EQ(container->GetPtr(), nullptr);
    uint32_t mods = 0;
    EXPECT_EQ(container->GetModifiers(&mods), 0);
    EXPECT_EQ(mods, uint32_t(AAX_eModifiers_Shift));
    // The point is given vertical first, so the stored horz is 700 and the log writes the size as
    // "400x700".
    EXPECT_EQ(container->SetViewSize(AAX_Point{400.0f, 700.0f}), 0);
    EXPECT_EQ(object->viewSize().horz, 700.0f);
    host.scriptResult("ViewContainer.HandleParameterMouseEnter", -20009);
    // A null parameter is logged as "(null)", and the scripted -20009 is returned.
    EXPECT_EQ(container->HandleParameterMouseEnter(nullptr, 2), -20009);

    EXPECT_EQ(host.log().named("ViewContainer.SetViewSize").at(0).args, std::vector<std::string>{"400x700"});
    EXPECT_EQ(host.log().named("ViewContainer.HandleParameterMouseEnter").at(0).args,
              (std::vector<std::string>{"(null)", "2"}));
}

TEST_F(HostViewObjects, InstanceControllerAnswersTheEffectOnlyWhenItHasOne)
{
    ACFPtr<IACFUnknown> controller;
    auto* const object = new InstanceController(host);
    controller = object->asUnknown();
    AnyObject effect;
    void* out = nullptr;
    // Until an effect object is given, the effect parameters interface is refused.
    EXPECT_EQ(controller->QueryInterface(IID_IAAXEffectParametersV1, &out), ACF_E_NOINTERFACE);

    object->setEffectParameters(&effect);
    ASSERT_EQ(controller->QueryInterface(IID_IAAXEffectParametersV1, &out), ACF_OK);
    // The query hands back the effect object itself, and its own QueryInterface adds the one
    // reference. The Release after the check brings the count back to 0.
    EXPECT_EQ(out, &effect);
    EXPECT_EQ(effect.count, 1u);
    effect.Release();

    host.setInterfaceEnabled(IID_IAAXEffectParametersV1, false);
    EXPECT_EQ(controller->QueryInterface(IID_IAAXEffectParametersV1, &out), ACF_E_NOINTERFACE);
    // Refused while switched off without touching the effect object, so its count stays 0.
    EXPECT_EQ(effect.count, 0u);
    // Its own interfaces are still answered.
    ACFPtr<IACFUnknown> transport;
    EXPECT_EQ(controller->QueryInterface(IID_IAAXTransportV1, transport.OutParam()), ACF_OK);
}

TEST_F(HostViewObjects, GuiDriverWithoutAGuiObjectCallsNothing)
{
    ACFPtr<IACFUnknown> notAGui;
    notAGui = (new ViewContainer(host))->asUnknown();
    // Both a null pointer and a view container, which is no GUI object, make the driver refuse.
    for (IACFUnknown* object : {static_cast<IACFUnknown*>(nullptr), notAGui.get()})
    {
        GuiDriver driver(host, object);
        EXPECT_TRUE(driver.refused());
        AAX_Point size;
        // Every driver call then returns ACF_E_POINTER without reaching a GUI.
        EXPECT_EQ(driver.initialize(nullptr), ACF_E_POINTER);
        EXPECT_EQ(driver.viewSize(size), ACF_E_POINTER);
        EXPECT_EQ(driver.attach(notAGui.get()), ACF_E_POINTER);
        EXPECT_EQ(driver.detach(), ACF_E_POINTER);
        EXPECT_EQ(driver.uninitialize(), ACF_E_POINTER);
    }
    // The log still records a GUI.SetViewContainer entry, with "(pointer)" for the argument and
    // ACF_E_POINTER as its result.
    EXPECT_EQ(host.log().named("GUI.SetViewContainer").at(0).args,
              (std::vector<std::string>{"(pointer)", std::to_string(ACF_E_POINTER)}));
}
