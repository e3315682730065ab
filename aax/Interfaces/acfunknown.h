#pragma once
// IACFUnknown, the base of every ACF interface.

#include "acfbasetypes.h"

// {00000000-0000-0000-C000-000000000046}
inline constexpr acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// No virtual destructor: objects are never deleted through an interface
// pointer, only by their final Release.
class IACFUnknown
{
public:
    // Slot 0. On success *out holds the interface with one reference added
    // for the caller.
    virtual ACFRESULT QueryInterface(const acfIID& iid, void** out) = 0;
    // Slot 1: answers the new count.
    virtual uint32_t AddRef() = 0;
    // Slot 2: answers the new count.
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};
