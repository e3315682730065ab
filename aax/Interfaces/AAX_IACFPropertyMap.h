#pragma once
// The host's property map in its three versions; the host implements them,
// AAX_VPropertyMap calls them.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// An entry of the id arrays carried by the version-2 operations.
struct AAX_SPlugInIdentifierTriad
{
    AAX_CTypeID mManufacturerID;
    AAX_CTypeID mProductID;
    AAX_CTypeID mPlugInID;
};

class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // Slot 3: reads a 32-bit property; answers whether the map has it.
    virtual AAX_CBoolean GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) = 0;
    // Slot 4.
    virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    // Slot 5.
    virtual AAX_Result RemoveProperty(AAX_EProperty inProperty) = 0;

protected:
    ~AAX_IACFPropertyMap() = default;
};

class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    // Slot 6.
    virtual AAX_Result AddPropertyWithIDArray(AAX_EProperty inProperty,
                                              const AAX_SPlugInIdentifierTriad* inIDs, uint32_t inNumIDs) = 0;
    // Slot 7.
    virtual AAX_CBoolean GetPropertyWithIDArray(AAX_EProperty inProperty,
                                                const AAX_SPlugInIdentifierTriad** outIDs,
                                                uint32_t* outNumIDs) = 0;

protected:
    ~AAX_IACFPropertyMap_V2() = default;
};

class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // Slot 8: reads a pointer-valued property.
    virtual AAX_CBoolean GetPointerProperty(AAX_EProperty inProperty, const void** outValue) = 0;
    // Slot 9.
    virtual AAX_Result AddPointerProperty(AAX_EProperty inProperty, const void* inValue) = 0;

protected:
    ~AAX_IACFPropertyMap_V3() = default;
};
