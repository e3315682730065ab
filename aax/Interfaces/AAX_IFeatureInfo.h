#pragma once
// What the host says about one of its features.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IPropertyMap.h"

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() {}

    virtual AAX_Result SupportLevel(AAX_ESupportLevel& outSupportLevel) const = 0;
    // The feature's properties as a new map that the caller owns and deletes,
    // or null.
    virtual const AAX_IPropertyMap* AcquireProperties() const = 0;
    // The id of the feature.
    virtual const AAX_Feature_UID& ID() const = 0;
};
