#pragma once
// A snapshot of one parameter's value, readable as the kinds of value the
// parameter has.

#include "AAX.h"

class AAX_IString;

class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() {}
    // A new snapshot with the same identifier and value, owned by the caller.
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    // Each answers false and stores nothing unless the value is of its kind.
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsInt32(int32_t* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool GetValueAsDouble(double* value) const = 0;
    virtual bool GetValueAsString(AAX_IString* value) const = 0;
};
