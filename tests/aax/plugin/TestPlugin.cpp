// A stand-in plug-in: the exports over the library, with a registration that
// hands the host one plug-in object and traces through the host services.
// With a null host unknown the registration throws, so that the entry
// point's exception barrier can be seen.

#include "AAX_Exports.cpp"

#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "CACFUnknown.h"

namespace
{

// {C0A1E5E7-0001-4C0B-9A11-00C0FFEE0001}: the stand-in's plug-in definition.
constexpr acfIID kTestDefinitionId = {
    0xC0A1E5E7, 0x0001, 0x4C0B, {0x9A, 0x11, 0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x01}};

class TestDefinition : public IACFUnknown, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    ACFRESULT InternalQueryInterface(const acfIID& iid, void** out) override
    {
        if (iid == kTestDefinitionId)
        {
            *out = static_cast<IACFUnknown*>(this);
            static_cast<IACFUnknown*>(this)->AddRef();
            return ACF_OK;
        }
        return CACFUnknown::InternalQueryInterface(iid, out);
    }
};

} // namespace

AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition)
{
    if (hostUnknown == nullptr)
        throw 42;
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Normal, "registering %s", "stand-in");
    auto* const definition = new TestDefinition;
    return definition->InternalQueryInterface(kTestDefinitionId, reinterpret_cast<void**>(pluginDefinition));
}
