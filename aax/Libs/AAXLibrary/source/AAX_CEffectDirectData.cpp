/*
 * Base of an effect's direct-data object. Initialize wraps the host's controller, obtains the
 * instance's effect-parameters interface and then calls the derived class's private-data hook.
 * TimerWakeup wraps the host's data-access object for the length of the derived call.
 * ReleaseHostObjects is shared by the destructor, Uninitialize, a repeated Initialize and a failed
 * one, so every path drops the same two objects.
 */
#include "AAX_CEffectDirectData.h"

#include "AAX_Errors.h"
#include "AAX_HostCallBarrier.h"
#include "AAX_VController.h"
#include "AAX_VPrivateDataAccess.h"

AAX_CEffectDirectData::~AAX_CEffectDirectData()
{
    ReleaseHostObjects();
}

void AAX_CEffectDirectData::ReleaseHostObjects() noexcept
{
    mEffectParameters.Release();
    delete mController;
    mController = nullptr;
}

ACFRESULT AAX_CEffectDirectData::InternalQueryInterface(const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_INVALIDARG;
    if (iid == IID_IAAXEffectDirectDataV1 || iid == IID_IAAXEffectDirectDataV2)
    {
        AAX_IACFEffectDirectData_V2* const primary = this;
        // Both interface versions answer the same V2 pointer, and its AddRef forwards to the outer
        // unknown.
        primary->AddRef();
        *out = primary;
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface(iid, out);
}

AAX_Result AAX_CEffectDirectData::Initialize(IACFUnknown* iController)
{
    // A throw out of the derived class's hook is answered as an error and
    // leaves nothing held.
    return AAX::GuardHostCall(
        "AAX_CEffectDirectData::Initialize",
        [&]
        {
            // A repeated Initialize does not leak what the previous one made.
            ReleaseHostObjects();
            // The wrapper is made even for a null controller. That case is then answered as not
            // initialized, before any effect-parameters interface is asked for.
            mController = new AAX_VController(iController);
            if (iController == nullptr)
                return AAX_Result{AAX_ERROR_NOT_INITIALIZED};
            ACFQueryHostInterface(iController, IID_IAAXEffectParametersV1, mEffectParameters);
            return Initialize_PrivateDataAccess();
        },
        [this] { ReleaseHostObjects(); });
}

AAX_Result AAX_CEffectDirectData::Uninitialize()
{
    ReleaseHostObjects();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::TimerWakeup(IACFUnknown* iDataAccessInterface)
{
    return AAX::GuardHostCall("AAX_CEffectDirectData::TimerWakeup",
                              [&]
                              {
                                  AAX_VPrivateDataAccess dataAccess(iDataAccessInterface);
                                  // The wrapper lives only for this call, so the derived hook must
                                  // not keep the pointer after returning.
                                  return TimerWakeup(static_cast<AAX_IPrivateDataAccess*>(&dataAccess));
                              });
}

AAX_Result AAX_CEffectDirectData::NotificationReceived(AAX_CTypeID, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::Initialize_PrivateDataAccess()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::TimerWakeup(AAX_IPrivateDataAccess*)
{
    return AAX_SUCCESS;
}
