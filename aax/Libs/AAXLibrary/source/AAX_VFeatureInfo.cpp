/*
 * Wraps a host feature-info object for one feature ID. It reports the feature's support level and
 * hands out its property map as a new wrapper, and both calls fail softly when the interface is
 * missing.
 */
#include "AAX_VFeatureInfo.h"

#include "AAX_Errors.h"
#include "AAX_VPropertyMap.h"

AAX_VFeatureInfo::AAX_VFeatureInfo(IACFUnknown* inFeatureInfoUnknown, const AAX_Feature_UID& inFeatureID)
    : mFeatureID(inFeatureID)
{
    ACFQueryHostInterface(inFeatureInfoUnknown, IID_IAAXFeatureInfoV1, mIFeatureInfo);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo()
{
    mIFeatureInfo.Release();
}

AAX_Result AAX_VFeatureInfo::SupportLevel(AAX_ESupportLevel& outSupportLevel) const
{
    if (!mIFeatureInfo)
        return AAX_ERROR_NULL_OBJECT;
    return mIFeatureInfo->SupportLevel(outSupportLevel);
}

const AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties() const
{
    if (!mIFeatureInfo)
        return nullptr;
    ACFPtr<IACFUnknown> properties;
    // A failed call and an empty result both give null.
    if (mIFeatureInfo->AcquireProperties(reinterpret_cast<IACFUnknown**>(properties.OutParam())) !=
            AAX_SUCCESS ||
        !properties)
        return nullptr;
    // The new map takes references of its own; ours goes with the holder.
    return AAX_VPropertyMap::Acquire(properties.get());
}
