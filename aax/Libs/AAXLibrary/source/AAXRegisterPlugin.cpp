#include <exception>

#include "AAX_CHostServices.h"
#include "AAX_CheckedResult.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_Init.h"
#include "AAX_VCollection.h"
#include "IACFDefinition.h"

namespace
{

AAX_Result Caught(AAX_Result inResult, const char* inWhat)
{
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_High, "AAXRegisterPlugin exception caught: %s", inWhat);
    return inResult;
}

} // namespace

AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition)
{
    if (pluginDefinition == nullptr)
        return ACF_E_INVALIDARG;

    try
    {
        AAX_VCollection collection(hostUnknown);
        AAX_CheckedResult result(GetEffectDescriptions(&collection));

        *pluginDefinition = nullptr;
        IACFUnknown* const hostCollection = collection.GetIUnknown();
        if (hostCollection == nullptr ||
            hostCollection->QueryInterface(IID_IACFPluginDefinition,
                                           reinterpret_cast<void**>(pluginDefinition)) != ACF_OK)
            result = AAX_ERROR_NULL_OBJECT;
        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        return Caught(error.Result(), error.What().c_str());
    }
    catch (const AAX::Exception::Any& error)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, error.What().c_str());
    }
    catch (const std::exception& error)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, error.what());
    }
    catch (...)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, "unknown");
    }
}
