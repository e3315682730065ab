#pragma once
// The top of the plug-in's description: its effects, package names and
// version, and the host's description services.

#include "AAX.h"
#include "AAX_IACFCollection.h"
#include "IACFDefinition.h"

class AAX_IDescriptionHost;
class AAX_IEffectDescriptor;
class AAX_IPropertyMap;

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() {}

    // A new effect descriptor owned by this collection.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* inPackageName) = 0;
    virtual AAX_Result AddPackageName(const char* inPackageName) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t inVersion) = 0;
    // A new empty map owned by this collection, or null.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result SetProperties(AAX_IPropertyMap* inProperties) = 0;
    virtual AAX_Result GetHostVersion(uint32_t* outVersion) const = 0;
    // The host's description services, or null when the host offers none.
    virtual const AAX_IDescriptionHost* DescriptionHost() const = 0;
    virtual AAX_IDescriptionHost* DescriptionHost() = 0;
    // The host's definition, or null; no reference is added.
    virtual IACFDefinition* HostDefinition() const = 0;
};
