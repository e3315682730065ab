#pragma once
// The ACF definition interfaces: the host's definition, which answers
// attributes such as the host version, and the plug-in definition that the
// registration hands to the host.

#include "AAX_UIDs.h"
#include "acfunknown.h"

class IACFDefinition : public IACFUnknown
{
public:
    // Slot 3 is the host's own; the library never calls it.
    virtual ACFRESULT UnusedSlot3() = 0;
    // Slot 4: the type id and size in bytes of an attribute.
    virtual ACFRESULT GetAttributeInfo(const acfIID& attributeID, acfIID* typeID, uint32_t* dataSize) = 0;
    // Slot 5: copies an attribute's value into a buffer of bufferSize bytes.
    virtual ACFRESULT CopyAttribute(const acfIID& attributeID, const acfIID& typeID, void* buffer,
                                    uint32_t bufferSize) = 0;

protected:
    ~IACFDefinition() = default;
};

// What the host receives from ACFRegisterPlugin; no operations beyond the
// definition's.
class IACFPluginDefinition : public IACFDefinition
{
protected:
    ~IACFPluginDefinition() = default;
};
