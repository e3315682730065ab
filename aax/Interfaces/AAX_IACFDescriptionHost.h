#pragma once
// The host's description host and feature info; the host implements them,
// AAX_VDescriptionHost and AAX_VFeatureInfo call them.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// Features are named by 16-byte ids.
typedef acfIID AAX_Feature_UID;

class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    // Slot 3: the host's information about a feature. On success *outFeatureInfo
    // carries one reference for the caller.
    virtual AAX_Result AcquireFeatureProperties(const AAX_Feature_UID& inFeatureID,
                                                IACFUnknown** outFeatureInfo) = 0;

protected:
    ~AAX_IACFDescriptionHost() = default;
};

class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // Slot 3: how far the host supports the feature.
    virtual AAX_Result SupportLevel(AAX_ESupportLevel& outSupportLevel) = 0;
    // Slot 4: the feature's properties as a host property map. On success
    // *outProperties carries one reference for the caller.
    virtual AAX_Result AcquireProperties(IACFUnknown** outProperties) = 0;

protected:
    ~AAX_IACFFeatureInfo() = default;
};
