#pragma once
// A direct-data object: the host's interface and the hooks a derived object
// replaces.

#include "AAX_IACFEffectDirectData.h"
#include "AAX_IPrivateDataAccess.h"

class AAX_IEffectDirectData : public AAX_IACFEffectDirectData_V2
{
public:
    using AAX_IACFEffectDirectData::TimerWakeup;

    // Slot 7: the hook that Initialize ends with.
    virtual AAX_Result Initialize_PrivateDataAccess() = 0;
    // Slot 8: the hook that the host's timer calls with its data access.
    virtual AAX_Result TimerWakeup(AAX_IPrivateDataAccess* iPrivateDataAccess) = 0;

protected:
    ~AAX_IEffectDirectData() = default;
};
