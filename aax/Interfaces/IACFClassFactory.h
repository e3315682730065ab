/*
 * Declares the ACF class-factory interface. CreateInstance, in the slot after IACFUnknown's three,
 * makes an object and answers the requested interface through out. The protected destructor
 * forbids deleting an object through this interface.
 */
#pragma once
// Class factory interface of the ACF layer.

#include "acfunknown.h"

// {80996EEE-7FCF-11D6-ACA8-00306542A024}
inline constexpr acfIID IID_IACFClassFactory = {
    0x80996EEE, 0x7FCF, 0x11D6, {0xAC, 0xA8, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};

class IACFClassFactory : public IACFUnknown
{
public:
    // Slot 3.
    virtual ACFRESULT CreateInstance(IACFUnknown* host, IACFUnknown* outer, const acfIID& iid,
                                     void** out) = 0;

protected:
    ~IACFClassFactory() = default;
};
