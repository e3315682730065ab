#pragma once
// The host's side of a plug-in instance's view: the view container (the host
// window in which the GUI object shows its view), the controller of an
// instance whose effect object exists, and a driver that takes a GUI object
// through the host's order of calls. Calls on the view container are logged
// as "<name>.<op>" ("ViewContainer.SetViewSize"), the driver's as "GUI.<op>"
// with their arguments and the GUI object's answer last.

#include "InstanceObjects.h"

#include "ACFPtr.h"
#include "AAX_IACFEffectGUI.h"
#include "AAX_IACFViewContainer.h"

#include <functional>
#include <string>
#include <vector>

namespace corvale::host
{

// What the view container reports about its window.
struct ViewContainerSettings
{
    int32_t type = AAX_eViewContainer_Type_HWND;
    // The native window; null unless a test gives it a real one.
    void* window = nullptr;
    uint32_t modifiers = 0;
    // Told of every size the plug-in asks for (the host resizes its window).
    std::function<void(const AAX_Point&)> resized;
};

// Versions 1 to 3, each switchable; every operation is logged, and its result
// (GetType's type too) can be scripted under its logged name. The host lends
// it: its answers to queries add no reference, and whoever made it keeps one
// until the GUI object it was attached to is detached and released.
class ViewContainer
    : public HostObject<AAX_IACFViewContainer_V3, Answers<AAX_IACFViewContainer, IID_IAAXViewContainerV1>,
                        Answers<AAX_IACFViewContainer_V2, IID_IAAXViewContainerV2>,
                        Answers<AAX_IACFViewContainer_V3, IID_IAAXViewContainerV3>>
{
public:
    explicit ViewContainer(Host& host, std::string name = "ViewContainer")
        : HostObject(host, std::move(name), Lifetime::Lent)
    {
    }

    ViewContainerSettings& settings() noexcept { return mSettings; }
    // The last size the plug-in asked for.
    AAX_Point viewSize() const noexcept { return mViewSize; }

    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers(uint32_t* modifiers) override;
    AAX_Result SetViewSize(const AAX_Point& size) override;
    AAX_Result HandleParameterMouseDown(AAX_CParamID parameterID, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseDrag(AAX_CParamID parameterID, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseUp(AAX_CParamID parameterID, uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseDown(const AAX_CParamID* parameterIDs, uint32_t count,
                                                 uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseDrag(const AAX_CParamID* parameterIDs, uint32_t count,
                                                 uint32_t modifiers) override;
    AAX_Result HandleMultipleParametersMouseUp(const AAX_CParamID* parameterIDs, uint32_t count,
                                               uint32_t modifiers) override;
    AAX_Result HandleParameterMouseEnter(AAX_CParamID parameterID, uint32_t modifiers) override;
    AAX_Result HandleParameterMouseExit(AAX_CParamID parameterID, uint32_t modifiers) override;

private:
    ViewContainerSettings mSettings;
    AAX_Point mViewSize;
};

// The controller of an instance whose effect-parameters object the host has
// made: it also answers the effect-parameters interface (version 1), with
// that object, as a host does for the instance's GUI object. Switching the
// id off or scripting its query makes it refuse.
class InstanceController : public Controller
{
public:
    explicit InstanceController(Host& host) : Controller(host) {}

    // Not owned: the host keeps the effect object for the instance's lifetime.
    void setEffectParameters(IACFUnknown* effect) noexcept { mEffect = effect; }

    ACFRESULT QueryInterface(const acfIID& iid, void** out) override;

private:
    IACFUnknown* mEffect = nullptr;
};

// Takes a GUI object through the host's calls. It holds the object's GUI
// interface with one reference until release() or its destruction.
class GuiDriver
{
public:
    // Asks guiObject (may be null) for the GUI interface; refused() tells
    // whether it did not answer.
    GuiDriver(Host& host, IACFUnknown* guiObject);
    ~GuiDriver() = default;
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    bool refused() const noexcept { return !mGui; }
    AAX_IACFEffectGUI* gui() const noexcept { return mGui.get(); }

    // Each answers the GUI object's result; without a GUI object, ACF_E_POINTER.
    AAX_Result initialize(IACFUnknown* controller);
    AAX_Result attach(IACFUnknown* viewContainer);
    AAX_Result detach();
    AAX_Result viewSize(AAX_Point& size);
    AAX_Result uninitialize();
    void release() noexcept { mGui.Release(); }

private:
    // Logs the call's arguments followed by its answer.
    AAX_Result logged(const char* operation, AAX_Result result, std::vector<std::string> args = {});

    Host& mHost;
    ACFPtr<AAX_IACFEffectGUI> mGui;
};

} // namespace corvale::host
