#pragma once
// Effect descriptor backed by the host's effect descriptor in its two
// versions.

#include <set>

#include "ACFPtr.h"
#include "AAX_IACFEffectDescriptor.h"
#include "AAX_IEffectDescriptor.h"

class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    // Keeps a reference to inHostUnknown and creates the host's descriptor
    // through its component factory. Throws ACF_E_POINTER when the factory
    // query succeeds with a null factory.
    explicit AAX_VEffectDescriptor(IACFUnknown* inHostUnknown);
    // Deletes the component descriptors and maps made through this
    // descriptor, then releases the host descriptor's versions 2 and 1 and the
    // host unknown.
    ~AAX_VEffectDescriptor() override;
    AAX_VEffectDescriptor(const AAX_VEffectDescriptor&) = delete;
    AAX_VEffectDescriptor& operator=(const AAX_VEffectDescriptor&) = delete;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* inComponentDescriptor) override;
    AAX_Result AddName(const char* inPlugInName) override;
    AAX_Result AddCategory(uint32_t inCategory) override;
    AAX_Result AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID) override;
    AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* inProperties) override;
    AAX_Result AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo) override;
    AAX_Result AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                   AAX_IPropertyMap* inProperties) override;
    AAX_Result AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType, const char* inNodeName,
                                  uint32_t inChannelMask) override;

    // The version-1 host descriptor, or null; no reference is added.
    IACFUnknown* GetIUnknown() const { return mIACFEffectDescriptor.get(); }

private:
    ACFPtr<IACFUnknown> mHostUnknown;
    ACFPtr<AAX_IACFEffectDescriptor> mIACFEffectDescriptor;
    ACFPtr<AAX_IACFEffectDescriptor_V2> mIACFEffectDescriptorV2;
    std::set<AAX_IComponentDescriptor*> mComponentDescriptors;
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
