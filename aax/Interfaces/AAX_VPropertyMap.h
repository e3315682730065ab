#pragma once
// Property map backed by the host's property map in its three versions.

#include <map>

#include "ACFPtr.h"
#include "AAX_IACFDescriptionHost.h"
#include "AAX_IACFPropertyMap.h"
#include "AAX_IPropertyMap.h"

class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    // Creates a new host property map through the component factory of
    // inUnknown. Null when inUnknown is null or has no component factory; a
    // wrapper without host maps when the factory is null.
    static AAX_VPropertyMap* Create(IACFUnknown* inUnknown);
    // Wraps an existing host property map (may be null); always a new wrapper.
    static AAX_VPropertyMap* Acquire(IACFUnknown* inPropertyMapUnknown);

    // No host maps, empty local table.
    AAX_VPropertyMap();
    // Empties the local table, then releases the description host and the
    // map's versions 3, 2 and 1.
    ~AAX_VPropertyMap() override;
    AAX_VPropertyMap(const AAX_VPropertyMap&) = delete;
    AAX_VPropertyMap& operator=(const AAX_VPropertyMap&) = delete;

    AAX_CBoolean GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const override;
    // Without a version-3 host map, pointer properties live in a local table.
    AAX_CBoolean GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const override;
    // Stem formats an older host cannot take are refused when the host gave
    // no description host.
    AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) override;
    AAX_Result AddPointerProperty(AAX_EProperty inProperty, const char* inValue) override;
    AAX_Result AddPointerProperty(AAX_EProperty inProperty, const void* inValue) override;
    AAX_Result RemoveProperty(AAX_EProperty inProperty) override;
    AAX_Result AddPropertyWithIDArray(AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* inIDs,
                                      uint32_t inNumIDs) override;
    AAX_CBoolean GetPropertyWithIDArray(AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** outIDs,
                                        uint32_t* outNumIDs) const override;
    // The newest host map version held, or null.
    IACFUnknown* GetIUnknown() const override;

private:
    ACFPtr<AAX_IACFPropertyMap> mIPropertyMap;
    ACFPtr<AAX_IACFPropertyMap_V2> mIPropertyMapV2;
    ACFPtr<AAX_IACFPropertyMap_V3> mIPropertyMapV3;
    ACFPtr<AAX_IACFDescriptionHost> mIDescriptionHost;
    std::map<AAX_EProperty, const void*> mLocalPointerProperties;
};
