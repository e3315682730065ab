// The seven entry points through which the host drives the plug-in library.
// This file is included by the plug-in's one translation unit that holds the
// description entry; it is not compiled on its own. Each entry point does its
// work in the library operation of AAX_Init.h; the ones that do work stop
// every exception and answer ACF_E_UNEXPECTED for it.

#include "AAX_Init.h"

#define AAX_ACF_EXPORT extern "C" __attribute__((visibility("default")))

AAX_ACF_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition)
{
    try
    {
        return AAXRegisterPlugin(hostUnknown, pluginDefinition);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_ACF_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown* hostUnknown, uint32_t componentIndex,
                                              IACFUnknown** component)
{
    return AAXRegisterComponent(hostUnknown, componentIndex, component);
}

AAX_ACF_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown* hostUnknown, const acfCLSID& clsid,
                                            const acfIID& iid, void** classFactory)
{
    return AAXGetClassFactory(hostUnknown, clsid, iid, classFactory);
}

AAX_ACF_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown* hostUnknown)
{
    return AAXCanUnloadNow(hostUnknown);
}

AAX_ACF_EXPORT ACFRESULT ACFStartup(IACFUnknown* hostUnknown)
{
    try
    {
        return AAXStartup(hostUnknown);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_ACF_EXPORT ACFRESULT ACFShutdown(IACFUnknown* hostUnknown)
{
    try
    {
        return AAXShutdown(hostUnknown);
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

AAX_ACF_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* version)
{
    return AAXGetSDKVersion(version);
}

#undef AAX_ACF_EXPORT
