#pragma once
// One instance of a registered plug-in whose view the host shows: the
// effect-parameters and GUI objects made through the session and initialised
// the way a host does, and, while open, a host window sized from the GUI's
// view size whose view container the host lends to the GUI object. The host
// services the plug-in on its main thread: each service() answers the
// plug-in's set-value requests, calls TimerWakeup on the GUI and the effect
// object (where the framework dispatches its messages) and handles the host
// window's events.

#include "EffectInstance.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "ViewObjects.h"

#include <functional>
#include <memory>

namespace corvale::host
{

// Where the controls of the plug-in's face are, in window pixels: the knob
// and value-label centres of each parameter, in the face's order, and the
// unit that the value label shows after the value ("12.50 %").
struct FaceControl
{
    const char* parameterID;
    const char* name;
    int32_t knobX, knobY;
    int32_t labelX, labelY;
    const char* unit;
};
extern const FaceControl kFaceControls[4];
// The control of a parameter id or name, or null.
const FaceControl* faceControl(const std::string& idOrName);

class InstanceView
{
public:
    // Makes and initialises the instance's two objects; the session must be
    // registered. Throws std::runtime_error when an object is missing or
    // refuses to initialise.
    InstanceView(Host& host, HostSession& session);
    // A view on an effect object that the caller has made and initialised
    // (a PluginInstance's, whose audio then follows the view): only the GUI
    // object is made here. The effect is borrowed: it must outlive the view,
    // and the view neither uninitialises nor releases it.
    InstanceView(Host& host, HostSession& session, EffectInstance& borrowedEffect);
    // Closes the window first when it is open (the GUI is detached before
    // anything it may use goes), then uninitialises and releases the GUI
    // object, then the effect object when it is the view's own.
    ~InstanceView();
    InstanceView(const InstanceView&) = delete;
    InstanceView& operator=(const InstanceView&) = delete;

    // Opens a window of the GUI's view size (on the display named, null for
    // $DISPLAY) and attaches it; answers the attach's result. `shown`, when
    // given, is called with the window once it is shown, before the GUI is
    // given it.
    AAX_Result open(const char* displayName = nullptr, const std::function<void(HostWindow&)>& shown = {});
    // Detaches the view, then releases the container and destroys the window.
    AAX_Result close();
    bool isOpen() const noexcept { return mWindow != nullptr; }

    // One tick of the host's timer on its main thread.
    void service();
    // Services until the window shows a painted face that two grabs apart
    // agree on, and that differs from the given one when one is given (a
    // change is awaited); false when that does not happen in time.
    bool serviceUntilPainted(int32_t timeoutMilliseconds = 5000, const WindowPixels* changedFrom = nullptr);
    // Services until the face differs from the one shown now and has settled.
    bool serviceUntilRepainted(int32_t timeoutMilliseconds = 5000);
    // Services for a while.
    void serviceFor(int32_t milliseconds);

    EffectInstance& effect() noexcept { return *mEffect; }
    GuiDriver& gui() noexcept { return *mGui; }
    HostWindow* window() noexcept { return mWindow.get(); }
    ViewContainer* container() noexcept { return mContainer; }
    // The view size the GUI object answered when the window was last opened.
    AAX_Point viewSize() const noexcept { return mViewSize; }

private:
    // Makes the GUI object's controller (answering with the effect object)
    // and initialises the GUI object with it.
    void initializeGui();

    Host& mHost;
    ACFPtr<IACFUnknown> mEffectObject;
    ACFPtr<IACFUnknown> mGuiObject;
    std::unique_ptr<EffectInstance> mOwnedEffect;
    EffectInstance* mEffect = nullptr; // the owned one or a borrowed one
    InstanceController* mGuiController = nullptr;
    std::unique_ptr<GuiDriver> mGui;
    std::unique_ptr<HostWindow> mWindow;
    ViewContainer* mContainer = nullptr;
    AAX_Point mViewSize{0.0f, 0.0f};
};

} // namespace corvale::host
