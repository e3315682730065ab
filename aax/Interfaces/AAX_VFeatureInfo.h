#pragma once
// Feature info backed by the host's feature info.

#include "ACFPtr.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IFeatureInfo.h"

class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    // Copies the feature id and asks inFeatureInfoUnknown (may be null) for
    // the host's feature info.
    AAX_VFeatureInfo(IACFUnknown* inFeatureInfoUnknown, const AAX_Feature_UID& inFeatureID);
    ~AAX_VFeatureInfo() override;
    AAX_VFeatureInfo(const AAX_VFeatureInfo&) = delete;
    AAX_VFeatureInfo& operator=(const AAX_VFeatureInfo&) = delete;

    AAX_Result SupportLevel(AAX_ESupportLevel& outSupportLevel) const override;
    const AAX_IPropertyMap* AcquireProperties() const override;
    const AAX_Feature_UID& ID() const override { return mFeatureID; }

private:
    AAX_Feature_UID mFeatureID;
    ACFPtr<AAX_IACFFeatureInfo> mIFeatureInfo;
};
