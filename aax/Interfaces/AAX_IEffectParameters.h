#pragma once
// The effect-parameters object of one instance, as its packet dispatcher
// sees it: the look-up of a parameter by identifier. The effect-parameters
// object's full interface extends this declaration.

#include "AAX.h"

class AAX_IParameter;

class AAX_IEffectParameters
{
public:
    // The parameter with that identifier in outParameter; an unknown
    // identifier answers AAX_ERROR_INVALID_PARAMETER_ID and null.
    virtual AAX_Result GetParameter(AAX_CParamID iParameterID, AAX_IParameter** outParameter) = 0;

protected:
    ~AAX_IEffectParameters() = default;
};
