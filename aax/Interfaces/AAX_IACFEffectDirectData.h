#pragma once
// The host's view of a direct-data object, versions 1 and 2 (version 2
// extends version 1); the plug-in implements it, the host calls it.

#include "AAX.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFEffectDirectData : public IACFUnknown
{
public:
    // Slots 3 to 5.
    virtual AAX_Result Initialize(IACFUnknown* iController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result TimerWakeup(IACFUnknown* iDataAccessInterface) = 0;

protected:
    ~AAX_IACFEffectDirectData() = default;
};

class AAX_IACFEffectDirectData_V2 : public AAX_IACFEffectDirectData
{
public:
    // Slot 6.
    virtual AAX_Result NotificationReceived(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                            uint32_t inNotificationDataSize) = 0;

protected:
    ~AAX_IACFEffectDirectData_V2() = default;
};
