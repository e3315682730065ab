/*
 * Holds the library's exported entry points. Startup installs the host services and shutdown frees
 * them, after which tracing does nothing. Registration supplies no component and no class factory.
 */
#include "AAX_Init.h"
#include "AAX_CHostServices.h"
#include "AAX_Errors.h"
#include "AAX_Version.h"
#include "CACFUnknown.h"

AAX_Result AAXStartup(IACFUnknown* hostUnknown)
{
    // A second startup while services exist keeps the first ones.
    AAX_CHostServices::Set(hostUnknown);
    return AAX_SUCCESS;
}

AAX_Result AAXShutdown(IACFUnknown* /*hostUnknown*/)
{
    AAX_CHostServices::Set(nullptr);
    return AAX_SUCCESS;
}

AAX_Result AAXGetSDKVersion(uint64_t* version)
{
    if (version == nullptr)
        return ACF_E_INVALIDARG;
    *version = AAX_SDK_LIBRARY_VERSION;
    return AAX_SUCCESS;
}

AAX_Result AAXRegisterComponent(IACFUnknown* /*hostUnknown*/, uint32_t /*componentIndex*/,
                                IACFUnknown** component)
{
    // A null out pointer is rejected before anything is written.
    if (component == nullptr)
        return ACF_E_INVALIDARG;
    *component = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAXGetClassFactory(IACFUnknown* /*hostUnknown*/, const acfCLSID& /*clsid*/, const acfIID& /*iid*/,
                              void** classFactory)
{
    if (classFactory == nullptr)
        return ACF_E_INVALIDARG;
    *classFactory = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAXCanUnloadNow(IACFUnknown* /*hostUnknown*/)
{
    // The answer is the count of live objects, not a fixed success code.
    return CACFUnknown::GetActiveObjectCount();
}
