#pragma once
// The library operations behind the seven exported entry points. Each export
// calls the operation named like it with AAX in place of ACF.

#include "AAX.h"
#include "acfunknown.h"

class AAX_ICollection;

AAX_Result AAXStartup(IACFUnknown* hostUnknown);
AAX_Result AAXShutdown(IACFUnknown* hostUnknown);
AAX_Result AAXGetSDKVersion(uint64_t* version);
// Registers the plug-in: describes it into a collection through
// GetEffectDescriptions and hands the host the plug-in definition.
AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** pluginDefinition);
AAX_Result AAXRegisterComponent(IACFUnknown* hostUnknown, uint32_t componentIndex, IACFUnknown** component);
AAX_Result AAXGetClassFactory(IACFUnknown* hostUnknown, const acfCLSID& clsid, const acfIID& iid,
                              void** classFactory);
AAX_Result AAXCanUnloadNow(IACFUnknown* hostUnknown);

// The plug-in's description entry, supplied by the plug-in (the framework's
// adapter) and called by AAXRegisterPlugin.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
