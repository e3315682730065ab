#pragma once
// The plug-in's side of parameter automation: what a parameter tells the
// host about its registration, gestures, values and name.

#include "AAX.h"

class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() {}

    virtual AAX_Result RegisterParameter(AAX_CParamID iParameterID) = 0;
    virtual AAX_Result UnregisterParameter(AAX_CParamID iParameterID) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID iParameterID, double normalizedValue) = 0;
    virtual AAX_Result PostCurrentValue(AAX_CParamID iParameterID, double normalizedValue) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID iParameterID) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID iParameterID) = 0;
    virtual AAX_Result GetTouchState(AAX_CParamID iParameterID, AAX_CBoolean* outTouched) = 0;
    // Tells the host that the parameter's name has changed. The identifier is
    // never null.
    virtual AAX_Result ParameterNameChanged(AAX_CParamID iParameterID) = 0;
};
