#pragma once
// Collection backed by the host's collection; the root of the description
// made during registration. It owns every descriptor and map made through it.

#include <set>

#include "ACFPtr.h"
#include "AAX_IACFCollection.h"
#include "AAX_ICollection.h"
#include "AAX_VDescriptionHost.h"

class AAX_VCollection : public AAX_ICollection
{
public:
    // Keeps a reference to inHostUnknown, asks it for the description host and
    // definition and creates the host's collection through its component
    // factory. Throws ACF_E_POINTER when the factory query succeeds with a
    // null factory.
    explicit AAX_VCollection(IACFUnknown* inHostUnknown);
    // Deletes the effect descriptors and maps made through this collection,
    // then releases the definition, the description host, the host collection
    // and the host unknown.
    ~AAX_VCollection() override;
    AAX_VCollection(const AAX_VCollection&) = delete;
    AAX_VCollection& operator=(const AAX_VCollection&) = delete;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) override;
    AAX_Result SetManufacturerName(const char* inPackageName) override;
    AAX_Result AddPackageName(const char* inPackageName) override;
    AAX_Result SetPackageVersion(uint32_t inVersion) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* inProperties) override;
    AAX_Result GetHostVersion(uint32_t* outVersion) const override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    AAX_IDescriptionHost* DescriptionHost() override;
    IACFDefinition* HostDefinition() const override;

    // The host collection, or null; no reference is added.
    IACFUnknown* GetIUnknown() const { return mIACFCollection.get(); }

private:
    ACFPtr<IACFUnknown> mHostUnknown;
    ACFPtr<AAX_IACFCollection> mIACFCollection;
    AAX_VDescriptionHost mDescriptionHost;
    std::set<AAX_IEffectDescriptor*> mEffectDescriptors;
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
