#pragma once
// The host's component factory; the host implements it, the library calls it.

#include "acfunknown.h"

// {382B6A96-7FD0-11D6-BCFE-00306542A024}
inline constexpr acfIID IID_IACFComponentFactory = {
    0x382B6A96, 0x7FD0, 0x11D6, {0xBC, 0xFE, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};

class IACFComponentFactory : public IACFUnknown
{
public:
    // Slot 3: creates a host object of class clsid and stores its interface
    // iid in *out, carrying one reference for the caller.
    virtual ACFRESULT CreateComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid,
                                      void** out) = 0;

protected:
    ~IACFComponentFactory() = default;
};
