#pragma once
// The library's base of a plug-in instance's GUI object. It keeps the
// instance's host-side objects (controller, effect parameters, transport and
// the attached view container) and the order of events; a derived class
// supplies the view through three hooks:
//   CreateViewContents  - from Initialize, before any host window exists;
//   CreateViewContainer - after a host window was attached (then every
//                         parameter is pushed to the view through
//                         ParameterUpdated);
//   DeleteViewContainer - before the host window is detached.
// The host calls it on its main thread only; it takes no lock.

#include "AAX_IEffectGUI.h"
#include "AAX_IEffectParameters.h"
#include "ACFPtr.h"
#include "CACFUnknown.h"

#include <memory>

class AAX_IController;
class AAX_ITransport;
class AAX_IViewContainer;
class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    AAX_CEffectGUI();
    // Deletes a view container that is still attached without calling the
    // hooks: a derived class takes its view out in its own destructor.
    ~AAX_CEffectGUI() override;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // Answers the GUI interface with this object; refuses a null out pointer
    // with ACF_E_INVALIDARG.
    ACFRESULT InternalQueryInterface(const acfIID& riid, void** ppvObjOut) override;

    // Makes the controller and transport wrappers and asks the controller for
    // the instance's effect parameters, then calls CreateViewContents. A null
    // controller answers AAX_ERROR_NOT_INITIALIZED after making a controller
    // wrapper that holds nothing.
    AAX_Result Initialize(IACFUnknown* iController) override;
    // Detaches a view container through SetViewContainer, then drops what
    // Initialize made.
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                    uint32_t inNotificationDataSize) override;
    // Null: DeleteViewContainer (even when nothing is attached), then the
    // wrapper goes. Otherwise the new container replaces the old one without
    // DeleteViewContainer, then CreateViewContainer and UpdateAllParameters.
    AAX_Result SetViewContainer(IACFUnknown* iViewContainer) override;
    AAX_Result GetViewSize(AAX_Point* oViewSize) const override;
    AAX_Result Draw(AAX_Rect* iDrawRect) override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated(AAX_CParamID inParamID) override;
    // AAX_ERROR_NULL_OBJECT: the base has no custom labels.
    AAX_Result GetCustomLabel(AAX_EPlugInStrings iSelector, AAX_IString* oString) const override;
    AAX_Result SetControlHighlightInfo(AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted,
                                       AAX_EHighlightColor iColor) override;

protected:
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    // Calls ParameterUpdated for every parameter of the effect parameters, in
    // index order; traces once and stops when their count cannot be got.
    virtual void UpdateAllParameters();

    // Null before Initialize and after Uninitialize, and the effect
    // parameters also when the controller did not answer them.
    AAX_IEffectParameters* GetEffectParameters();
    const AAX_IEffectParameters* GetEffectParameters() const;
    AAX_IController* Controller();
    const AAX_IController* Controller() const;
    AAX_ITransport* Transport();
    const AAX_ITransport* Transport() const;
    // Null while no view container is attached.
    AAX_IViewContainer* GetViewContainer();
    const AAX_IViewContainer* GetViewContainer() const;
    // The attached container's GetType and GetPtr; AAX_eViewContainer_Type_NULL
    // and null while none is attached.
    int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;

private:
    // Lets go of the view container, effect parameters, controller and
    // transport, without calling a hook.
    void ReleaseHostObjects() noexcept;

    std::unique_ptr<AAX_VController> mController;
    ACFPtr<AAX_IEffectParameters> mEffectParameters;
    std::unique_ptr<AAX_VViewContainer> mViewContainer;
    std::unique_ptr<AAX_VTransport> mTransport;
};
