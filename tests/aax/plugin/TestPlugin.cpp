// A stand-in plug-in: the exports over the library, with a description entry
// of its own in place of the framework adapter's. It describes one effect
// whose two creation procedures each make a small ACF object, and traces
// through the host services while it is described.

#include "AAX_Exports.cpp"

#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_IACFEffectDescriptor.h"
#include "AAX_ICollection.h"
#include "AAX_IEffectDescriptor.h"
#include "CACFUnknown.h"

namespace
{

class StandInObject : public IACFUnknown, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()
};

IACFUnknown* AAX_CALLBACK CreateStandInObject()
{
    return new StandInObject;
}

} // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Normal, "registering %s", "stand-in");
    AAX_IEffectDescriptor* const effect = collection->NewDescriptor();
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    effect->AddName("Corvale");
    effect->AddProcPtr(reinterpret_cast<void*>(&CreateStandInObject), kAAX_ProcPtrID_Create_EffectGUI);
    effect->AddProcPtr(reinterpret_cast<void*>(&CreateStandInObject), kAAX_ProcPtrID_Create_EffectParameters);
    collection->AddEffect("com.Tarnwell.Corvale", effect);
    collection->SetManufacturerName("Tarnwell");
    return AAX_SUCCESS;
}
