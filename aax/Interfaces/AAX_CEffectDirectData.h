#pragma once
// Base of an object that the host calls, on a timer, with direct access to
// the instance's data. A derived object replaces the two hooks.

#include "ACFPtr.h"
#include "AAX_IController.h"
#include "AAX_IEffectDirectData.h"
#include "CACFUnknown.h"

class AAX_CEffectDirectData : public AAX_IEffectDirectData, public CACFUnknown
{
public:
    AAX_CEffectDirectData() = default;
    ~AAX_CEffectDirectData() override;

    ACF_DECLARE_STANDARD_UNKNOWN()
    // Answers both direct-data versions; other ids as CACFUnknown does.
    ACFRESULT InternalQueryInterface(const acfIID& iid, void** out) override;

    // Keeps a controller wrapper even for a null controller, then answers
    // AAX_ERROR_NOT_INITIALIZED for it; otherwise answers the hook's result.
    AAX_Result Initialize(IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    // Wraps the host's data access for the length of the call and hands it
    // to the hook.
    AAX_Result TimerWakeup(IACFUnknown* iDataAccessInterface) override;
    AAX_Result NotificationReceived(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                    uint32_t inNotificationDataSize) override;
    AAX_Result Initialize_PrivateDataAccess() override;
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess* iPrivateDataAccess) override;

    // For derived objects.
    AAX_IController* Controller() const { return mController; }
    IACFUnknown* EffectParameters() const { return mEffectParameters.get(); }

private:
    void ReleaseHostObjects() noexcept;

    AAX_IController* mController = nullptr;
    // The instance's effect-parameters interface, when the controller answers it.
    ACFPtr<IACFUnknown> mEffectParameters;
};
