/*
 * Base of an effect's GUI object. Initialize wraps the host's controller, asks it for the
 * instance's effect-parameters interface and wraps the transport, then lets the derived class
 * build its contents. The host attaches and detaches a view container through SetViewContainer.
 * That method calls the derived class's create and delete hooks and passes every parameter to
 * ParameterUpdated. ReleaseHostObjects drops the container, the parameters interface, the
 * controller and the transport, and is the common end of the destructor, Uninitialize and a failed
 * set-up.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_CHostServices.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_HostCallBarrier.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    ReleaseHostObjects();
}

// A null out pointer is refused rather than written through.
ACFRESULT AAX_CEffectGUI::InternalQueryInterface(const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut == nullptr)
        return ACF_E_INVALIDARG;
    if (riid == IID_IAAXEffectGUIV1)
    {
        *ppvObjOut = static_cast<AAX_IEffectGUI*>(this);
        // The reference is taken through the same interface pointer that is handed out, and it
        // forwards to the outer unknown.
        static_cast<AAX_IEffectGUI*>(this)->AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface(riid, ppvObjOut);
}

AAX_Result AAX_CEffectGUI::Initialize(IACFUnknown* iController)
{
    // A throw out of the view hook is answered as an error, and what was
    // made goes again through the (derived class's) Uninitialize.
    return AAX::GuardHostCall(
        "AAX_CEffectGUI::Initialize",
        [&]() -> AAX_Result
        {
            // The wrapper is made before the null check, so Controller() answers a wrapper even
            // when initialization is refused.
            mController = std::make_unique<AAX_VController>(iController);
            if (iController == nullptr)
                return AAX_ERROR_NOT_INITIALIZED;
            // The host answers with the same instance's effect-parameters
            // object; a refusal leaves the holder empty.
            iController->QueryInterface(IID_IAAXEffectParametersV1, mEffectParameters.OutParam());
            // A refused effect-parameters interface does not stop set-up: the transport and the
            // view contents are still made.
            mTransport = std::make_unique<AAX_VTransport>(iController);
            CreateViewContents();
            return AAX_SUCCESS;
        },
        [this]
        {
            // The possibly overridden Uninitialize runs behind its own barrier, so a second throw
            // there cannot escape the failure path. ReleaseHostObjects then drops whatever it
            // left.
            AAX::GuardHostCall("AAX_CEffectGUI::Initialize", [this] { return Uninitialize(); });
            ReleaseHostObjects();
        });
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    // The base detach answers a throw of the hook; an override may not.
    AAX_Result result = AAX_SUCCESS;
    if (mViewContainer)
        result = AAX::GuardHostCall("AAX_CEffectGUI::Uninitialize",
                                    [this] { return this->SetViewContainer(nullptr); });
    // Also when the detach failed.
    ReleaseHostObjects();
    return result;
}

void AAX_CEffectGUI::ReleaseHostObjects() noexcept
{
    // Any holder may already be empty, and resetting an empty one does nothing, so this can run
    // more than once.
    mViewContainer.reset();
    mEffectParameters.Release();
    mController.reset();
    mTransport.reset();
}

AAX_Result AAX_CEffectGUI::NotificationReceived(AAX_CTypeID, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(IACFUnknown* iViewContainer)
{
    // A throw out of a view hook is answered as an error and leaves no
    // container attached: the derived class is asked to take its view out.
    return AAX::GuardHostCall(
        "AAX_CEffectGUI::SetViewContainer",
        [&]() -> AAX_Result
        {
            if (iViewContainer == nullptr)
            {
                // The derived class takes its view out while the wrapper
                // still exists.
                DeleteViewContainer();
                mViewContainer.reset();
                return AAX_SUCCESS;
            }
            // An already attached wrapper is replaced here without DeleteViewContainer being
            // called for it.
            mViewContainer = std::make_unique<AAX_VViewContainer>(iViewContainer);
            CreateViewContainer();
            // Runs after CreateViewContainer, so each ParameterUpdated call meets the derived
            // class's view already made.
            UpdateAllParameters();
            return AAX_SUCCESS;
        },
        [&]
        {
            // After a failed attach, the derived class is asked, behind its own barrier, to remove
            // what it may have made. After a failed detach it is not asked again.
            if (iViewContainer != nullptr)
                AAX::GuardHostCall("AAX_CEffectGUI::SetViewContainer",
                                   [this]
                                   {
                                       DeleteViewContainer();
                                       return AAX_Result{AAX_SUCCESS};
                                   });
            mViewContainer.reset();
        });
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point*) const
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Draw(AAX_Rect*)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::TimerWakeup()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(AAX_CParamID)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetCustomLabel(AAX_EPlugInStrings, AAX_IString*) const
{
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectGUI::SetControlHighlightInfo(AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor)
{
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::UpdateAllParameters()
{
    // Nothing is passed on when the host refused the effect-parameters interface or Initialize
    // never ran.
    if (!mEffectParameters)
        return;
    int32_t count = 0;
    if (mEffectParameters->GetNumberOfParameters(&count) != AAX_SUCCESS)
    {
        AAX_CHostServices::Trace(
            AAX_eTracePriorityHost_Critical,
            "AAX_CEffectGUI::UpdateAllParameters - error getting the number of parameters");
        return;
    }
    for (int32_t index = 0; index < count; ++index)
    {
        AAX_CString identifier;
        // An index whose identifier cannot be read is skipped, and the rest are still reported.
        if (mEffectParameters->GetParameterIDFromIndex(index, &identifier) == AAX_SUCCESS)
            ParameterUpdated(identifier.Get());
    }
}

AAX_IEffectParameters* AAX_CEffectGUI::GetEffectParameters()
{
    return mEffectParameters.get();
}

const AAX_IEffectParameters* AAX_CEffectGUI::GetEffectParameters() const
{
    return mEffectParameters.get();
}

AAX_IController* AAX_CEffectGUI::Controller()
{
    return mController.get();
}

const AAX_IController* AAX_CEffectGUI::Controller() const
{
    return mController.get();
}

AAX_ITransport* AAX_CEffectGUI::Transport()
{
    return mTransport.get();
}

const AAX_ITransport* AAX_CEffectGUI::Transport() const
{
    return mTransport.get();
}

AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer()
{
    return mViewContainer.get();
}

const AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer() const
{
    return mViewContainer.get();
}

int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    // With no container attached, the NULL container type is answered, just as GetViewContainerPtr
    // answers nullptr.
    if (!mViewContainer)
        return AAX_eViewContainer_Type_NULL;
    return mViewContainer->GetType();
}

void* AAX_CEffectGUI::GetViewContainerPtr() const
{
    if (!mViewContainer)
        return nullptr;
    return mViewContainer->GetPtr();
}
