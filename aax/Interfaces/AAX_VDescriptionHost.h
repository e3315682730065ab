#pragma once
// Description host backed by the host's description host and definition.

#include "ACFPtr.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IDescriptionHost.h"
#include "IACFDefinition.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    // Asks inHostUnknown (may be null) for the description host and the
    // definition; the unknown itself is not kept.
    explicit AAX_VDescriptionHost(IACFUnknown* inHostUnknown);
    // Releases the definition, then the description host.
    ~AAX_VDescriptionHost() override;
    AAX_VDescriptionHost(const AAX_VDescriptionHost&) = delete;
    AAX_VDescriptionHost& operator=(const AAX_VDescriptionHost&) = delete;

    const AAX_IFeatureInfo* AcquireFeatureProperties(const AAX_Feature_UID& inFeatureID) const override;

    bool Supported() const { return static_cast<bool>(mIDescriptionHost); }
    // No reference is added.
    IACFDefinition* HostDefinition() const { return mIDefinition.get(); }

private:
    ACFPtr<AAX_IACFDescriptionHost> mIDescriptionHost;
    ACFPtr<IACFDefinition> mIDefinition;
};
