/*
 * Class factory handed to the host. It creates objects through a stored creation procedure,
 * refuses aggregation except for IID_IACFUnknown, and answers queries for the class-factory
 * interface itself.
 */
#include "CACFClassFactory.h"

#include "AAX_HostCallBarrier.h"

CACFClassFactory::CACFClassFactory(ACFCreateObjectProc createProc) noexcept : mCreateProc(createProc) {}

CACFClassFactory::~CACFClassFactory()
{
    mCreateProc = nullptr;
}

ACFRESULT CACFClassFactory::CreateInstance(IACFUnknown* host, IACFUnknown* outer, const acfIID& iid,
                                           void** out)
{
    if (mCreateProc == nullptr)
        return ACF_E_UNEXPECTED;
    // Both pointers are checked before anything is written.
    if (host == nullptr || out == nullptr)
        return ACF_E_INVALIDARG;
    *out = nullptr;
    // By this point *out is already null, so a refused aggregation returns with no stale value
    // left in it.
    if (outer != nullptr && iid != IID_IACFUnknown)
        return ACF_CLASS_E_NOAGGREGATION;
    // The creation procedure is the plug-in's code: a throw is answered as an
    // error and leaves no object.
    return AAX::GuardHostCall("CACFClassFactory::CreateInstance",
                              [&] { return mCreateProc(host, outer, iid, out); });
}

ACFRESULT CACFClassFactory::InternalQueryInterface(const acfIID& iid, void** out)
{
    if (out == nullptr)
        return ACF_E_INVALIDARG;
    if (iid == IID_IACFClassFactory)
    {
        *out = static_cast<IACFClassFactory*>(this);
        // The reference is added on the returned interface, as the query contract expects; any
        // other ID is left to the base class.
        static_cast<IACFClassFactory*>(this)->AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface(iid, out);
}
