#pragma once
// The host's description collection; the host implements it, AAX_VCollection
// calls it.

#include "AAX.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFCollection : public IACFUnknown
{
public:
    // Slots 3 to 6 are the host's own; the library never calls them.
    virtual AAX_Result UnusedSlot3() = 0;
    virtual AAX_Result UnusedSlot4() = 0;
    virtual AAX_Result UnusedSlot5() = 0;
    virtual AAX_Result UnusedSlot6() = 0;
    // Slot 7: adds an effect, given by its version-1 host descriptor.
    virtual AAX_Result AddEffect(const char* inEffectID, IACFUnknown* inEffectDescriptor) = 0;
    // Slot 8.
    virtual AAX_Result SetManufacturerName(const char* inName) = 0;
    // Slot 9.
    virtual AAX_Result AddPackageName(const char* inName) = 0;
    // Slot 10.
    virtual AAX_Result SetPackageVersion(uint32_t inVersion) = 0;
    // Slot 11: a host property map, or null.
    virtual AAX_Result SetProperties(IACFUnknown* inProperties) = 0;

protected:
    ~AAX_IACFCollection() = default;
};
