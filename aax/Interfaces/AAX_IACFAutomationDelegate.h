#pragma once
// The host's automation delegate for one plug-in instance; the host
// implements it, AAX_VAutomationDelegate calls it.

#include "AAX.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFAutomationDelegate : public IACFUnknown
{
public:
    // Slots 3 to 9.
    virtual AAX_Result RegisterParameter(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result UnregisterParameter(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID inParameterID, double inNormalizedValue) = 0;
    virtual AAX_Result PostCurrentValue(AAX_CParamID inParameterID, double inNormalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result GetTouchState(AAX_CParamID inParameterID, AAX_CBoolean* outTouched) = 0;

protected:
    ~AAX_IACFAutomationDelegate() = default;
};
