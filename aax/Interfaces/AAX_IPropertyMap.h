#pragma once
// A set of numbered properties that the plug-in attaches to what it describes
// to the host, or reads from a host feature.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFPropertyMap.h"

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() {}

    // Reads a 32-bit property; answers whether the map has it (the out value
    // is written only then).
    virtual AAX_CBoolean GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const = 0;
    // Reads a pointer-valued property; answers whether the map has it.
    virtual AAX_CBoolean GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const = 0;
    virtual AAX_Result AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue) = 0;
    // Adds a text as a pointer property (the text's address is stored).
    virtual AAX_Result AddPointerProperty(AAX_EProperty inProperty, const char* inValue) = 0;
    virtual AAX_Result AddPointerProperty(AAX_EProperty inProperty, const void* inValue) = 0;
    virtual AAX_Result RemoveProperty(AAX_EProperty inProperty) = 0;
    virtual AAX_Result AddPropertyWithIDArray(AAX_EProperty inProperty,
                                              const AAX_SPlugInIdentifierTriad* inIDs, uint32_t inNumIDs) = 0;
    virtual AAX_CBoolean GetPropertyWithIDArray(AAX_EProperty inProperty,
                                                const AAX_SPlugInIdentifierTriad** outIDs,
                                                uint32_t* outNumIDs) const = 0;
    // The host map to hand to host operations that take a property map, or
    // null; no reference is added.
    virtual IACFUnknown* GetIUnknown() const = 0;
};
