/*
 * Drives one plug-in instance's view from the host side. The constructors create the effect object
 * at index 0 and the GUI object at index 1, or borrow an effect someone else made, and they
 * initialise the effect before the GUI. open and close tie a HostWindow and a ViewContainer to the
 * GUI object, building them up and tearing them down in reverse order. Painting is awaited by
 * servicing in short rounds and comparing window grabs.
 */
#include "InstanceView.h"

#include "AAX_Errors.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace corvale::host
{

// The face's layout, as the plug-in's editor lays it out.
const FaceControl kFaceControls[4] = {
    {"lowClean", "Low Clean", 83, 285, 82, 240, "%"},
    {"midClean", "Mid Clean", 204, 227, 204, 182, "%"},
    {"highClean", "High Clean", 325, 169, 325, 124, "%"},
    {"mix", "Mix", 614, 52, 615, 16, "%"},
};

// Checks each of the four entries in order against both the id and the name, case-sensitively.
// "mix" and "Mix" both find the fourth entry, while "MIX" returns null. The pointer refers into
// the static table, so it stays valid.
const FaceControl* faceControl(const std::string& idOrName)
{
    for (const auto& control : kFaceControls)
        if (idOrName == control.parameterID || idOrName == control.name)
            return &control;
    return nullptr;
}

namespace
{
// True when every pixel equals the first one, which is how a blank window is rejected. The caller
// must first make sure rgb is non-empty, because front() needs an element.
bool uniform(const WindowPixels& pixels)
{
    for (const uint32_t p : pixels.rgb)
        if (p != pixels.rgb.front())
            return false;
    return true;
}

int32_t pixels(float length)
{
    return static_cast<int32_t>(std::lround(length));
}

using Clock = std::chrono::steady_clock;
// The pause between services in serviceFor, so a 10 ms run services about five times at most.
constexpr auto kTick = std::chrono::milliseconds(2);
} // namespace

InstanceView::InstanceView(Host& host, HostSession& session)
    : mHost(host), mEffectObject(session.createObject(0)), mGuiObject(session.createObject(1))
{
    if (!mEffectObject || !mGuiObject)
        throw std::runtime_error("the plug-in made no effect or GUI object");
    mOwnedEffect = std::make_unique<EffectInstance>(host, mEffectObject.get());
    // The constructor fails when the wrapper reports itself unusable as well as when initialize
    // returns an error.
    if (!*mOwnedEffect || mOwnedEffect->initialize() != AAX_SUCCESS)
        throw std::runtime_error("the effect object did not initialise");
    mEffect = mOwnedEffect.get();
    initializeGui();
}

// mEffectObject and mOwnedEffect stay empty here, so the destructor's reset and Release never
// touch the borrowed effect.
InstanceView::InstanceView(Host& host, HostSession& session, EffectInstance& borrowedEffect)
    : mHost(host), mGuiObject(session.createObject(1)), mEffect(&borrowedEffect)
{
    if (!mGuiObject)
        throw std::runtime_error("the plug-in made no GUI object");
    initializeGui();
}

void InstanceView::initializeGui()
{
    // The view holds one reference to the controller from AddRef, and the destructor drops it.
    mGuiController = new InstanceController(mHost);
    mGuiController->AddRef();
    // The effect's parameters must be in place before the GUI object is initialised with this
    // controller.
    mGuiController->setEffectParameters(mEffect->get());
    mGui = std::make_unique<GuiDriver>(mHost, mGuiObject.get());
    if (mGui->refused() || mGui->initialize(mGuiController->asUnknown()) != AAX_SUCCESS)
        throw std::runtime_error("the GUI object did not initialise");
}

InstanceView::~InstanceView()
{
    if (isOpen())
        close();
    if (mGui)
    {
        if (!mGui->refused())
            mGui->uninitialize();
        mGui->release();
        mGui.reset();
    }
    mGuiObject.Release();
    if (mGuiController != nullptr)
        mGuiController->Release();
    // The owned effect goes last, after the GUI and its controller, which were given its
    // parameters.
    mOwnedEffect.reset();
    mEffectObject.Release();
}

AAX_Result InstanceView::open(const char* displayName, const std::function<void(HostWindow&)>& shown)
{
    if (isOpen())
        return AAX_SUCCESS;
    // The framework's adapter knows its size only while its view exists: from
    // initialisation to the first detach, and again once attached. Before a
    // later attach the host keeps the size it was last told.
    AAX_Point size;
    // For example, if the first open reads 600x400 and a later query fails after a detach, the
    // window reopens at 600x400. If no size was ever read, open fails without making a window.
    const AAX_Result sizeResult = mGui->viewSize(size);
    if (sizeResult == AAX_SUCCESS)
        mViewSize = size;
    else if (mViewSize.horz <= 0.0f || mViewSize.vert <= 0.0f)
        return sizeResult;
    mWindow = std::make_unique<HostWindow>(pixels(mViewSize.horz), pixels(mViewSize.vert), displayName);
    if (shown)
        shown(*mWindow);
    mContainer = new ViewContainer(mHost);
    mContainer->AddRef();
    mContainer->settings().window = mWindow->nativePointer();
    // The callback holds a raw pointer to the window, which is why close releases the container
    // before destroying the window.
    mContainer->settings().resized = [window = mWindow.get()](const AAX_Point& newSize)
    { window->resize(pixels(newSize.horz), pixels(newSize.vert)); };
    const AAX_Result result = mGui->attach(mContainer->asUnknown());
    // If the view reports a new size once attached, say 640x480 instead of 600x400, the window is
    // resized to match.
    if (result == AAX_SUCCESS && mGui->viewSize(size) == AAX_SUCCESS &&
        (size.horz != mViewSize.horz || size.vert != mViewSize.vert))
    {
        mViewSize = size;
        mWindow->resize(pixels(size.horz), pixels(size.vert));
    }
    return result;
}

AAX_Result InstanceView::close()
{
    if (!isOpen())
        return AAX_SUCCESS;
    const AAX_Result result = mGui->detach();
    // Let the framework finish with the window before it goes.
    service();
    // mContainer is cleared before Release, so isOpen-style checks and the getter never see a
    // released pointer.
    std::exchange(mContainer, nullptr)->Release();
    mWindow.reset();
    return result;
}

void InstanceView::service()
{
    mEffect->answerSetValueRequests();
    mGui->gui()->TimerWakeup();
    mEffect->get()->TimerWakeup();
    if (mWindow)
        mWindow->processEvents();
}

void InstanceView::serviceFor(int32_t milliseconds)
{
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    // The do-while runs service at least once, even when milliseconds is zero or negative.
    do
    {
        service();
        std::this_thread::sleep_for(kTick);
    } while (Clock::now() < until);
}

bool InstanceView::serviceUntilRepainted(int32_t timeoutMilliseconds)
{
    if (!isOpen())
        return false;
    // The face on screen now is the baseline that a repaint must differ from.
    const WindowPixels before = mWindow->grab();
    return serviceUntilPainted(timeoutMilliseconds, &before);
}

bool InstanceView::serviceUntilPainted(int32_t timeoutMilliseconds, const WindowPixels* changedFrom)
{
    if (!isOpen())
        return false;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    WindowPixels last;
    // last starts empty and a successful grab is non-empty, so success takes at least two rounds
    // (about 20 ms). A timeout of 0 skips the loop and returns false.
    while (Clock::now() < until)
    {
        serviceFor(10);
        WindowPixels now = mWindow->grab();
        // Success needs a grab that is not blank, matches the previous grab so the face has
        // settled, and differs from changedFrom when one is given.
        if (!now.rgb.empty() && !uniform(now) && now == last &&
            (changedFrom == nullptr || now != *changedFrom))
            return true;
        last = std::move(now);
    }
    return false;
}

} // namespace corvale::host
