#pragma once
// The host's side of the description: what it can tell about its features.

#include "AAX_IACFDescriptionHost.h"
#include "AAX_IFeatureInfo.h"

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() {}

    // A new feature info that the caller owns and deletes, or null when the
    // host has nothing to say about the feature.
    virtual const AAX_IFeatureInfo* AcquireFeatureProperties(const AAX_Feature_UID& inFeatureID) const = 0;
};
