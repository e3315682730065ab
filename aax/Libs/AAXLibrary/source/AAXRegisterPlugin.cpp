/*
 * Answers the host's registration call. A collection wrapping the host's unknown is filled by the
 * plug-in's GetEffectDescriptions. The host object behind that collection is then asked for the
 * plug-in definition, which goes back through pluginDefinition. All of this runs behind the
 * host-call barrier under this function's name.
 */
#include "AAX_CheckedResult.h"
#include "AAX_Errors.h"
#include "AAX_HostCallBarrier.h"
#include "AAX_Init.h"
#include "AAX_VCollection.h"
#include "IACFDefinition.h"

AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition)
{
    if (pluginDefinition == nullptr)
        return ACF_E_INVALIDARG;

    // The collection lives inside the guarded work, so unwinding destroys it
    // before the exception is answered.
    return AAX::GuardHostCall(
        "AAXRegisterPlugin",
        [&]() -> AAX_Result
        {
            AAX_VCollection collection(hostUnknown);
            AAX_CheckedResult result(GetEffectDescriptions(&collection));

            *pluginDefinition = nullptr;
            // The out pointer was cleared just before, so a refused lookup leaves null rather than
            // a stale pointer for the host.
            IACFUnknown* const hostCollection = collection.GetIUnknown();
            // A missing host object and a refused query are both recorded in the checked result as
            // AAX_ERROR_NULL_OBJECT.
            if (hostCollection == nullptr ||
                hostCollection->QueryInterface(IID_IACFPluginDefinition,
                                               reinterpret_cast<void**>(pluginDefinition)) != ACF_OK)
                result = AAX_ERROR_NULL_OBJECT;
            return AAX_SUCCESS;
        });
}
