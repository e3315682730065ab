#pragma once
// A class factory that creates objects through a creation procedure. The
// library carries it; Corvale hands its objects to the host through the
// creation procedures of its description instead.

#include "CACFUnknown.h"
#include "IACFClassFactory.h"

typedef ACFRESULT (*ACFCreateObjectProc)(IACFUnknown* host, IACFUnknown* outer, const acfIID& iid,
                                         void** out);

class CACFClassFactory : public IACFClassFactory, public CACFUnknown
{
public:
    explicit CACFClassFactory(ACFCreateObjectProc createProc) noexcept;
    ~CACFClassFactory() override;

    ACF_DECLARE_STANDARD_UNKNOWN()

    ACFRESULT CreateInstance(IACFUnknown* host, IACFUnknown* outer, const acfIID& iid, void** out) override;
    ACFRESULT InternalQueryInterface(const acfIID& iid, void** out) override;

private:
    ACFCreateObjectProc mCreateProc;
};
