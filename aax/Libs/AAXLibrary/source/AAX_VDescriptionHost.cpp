/*
 * Wraps a host object's description-host interface and looks up one feature's properties from it
 * on request. The constructor queries the needed interfaces once and the destructor releases them.
 * The lookup hands back a newly allocated feature-info wrapper, or null.
 */
#include "AAX_VDescriptionHost.h"

#include "AAX_Errors.h"
#include "AAX_VFeatureInfo.h"

AAX_VDescriptionHost::AAX_VDescriptionHost(IACFUnknown* inHostUnknown)
{
    ACFQueryHostInterface(inHostUnknown, IID_IAAXDescriptionHostV1, mIDescriptionHost);
    ACFQueryHostInterface(inHostUnknown, IID_IACFDefinition, mIDefinition);
}

AAX_VDescriptionHost::~AAX_VDescriptionHost()
{
    mIDefinition.Release();
    mIDescriptionHost.Release();
}

const AAX_IFeatureInfo*
AAX_VDescriptionHost::AcquireFeatureProperties(const AAX_Feature_UID& inFeatureID) const
{
    // A missing interface gives null rather than an error code, so callers test only the returned
    // pointer.
    if (!mIDescriptionHost)
        return nullptr;
    ACFPtr<IACFUnknown> featureInfo;
    if (mIDescriptionHost->AcquireFeatureProperties(
            inFeatureID, reinterpret_cast<IACFUnknown**>(featureInfo.OutParam())) != AAX_SUCCESS ||
        !featureInfo)
        return nullptr;
    // The feature info asks for an interface of its own; ours goes with the holder.
    return new AAX_VFeatureInfo(featureInfo.get(), inFeatureID);
}
