/*
 * Implements every automation-delegate callback by appending one line to `calls`: the call name,
 * the identifier and, for the two value posts, the value. Tests compare `calls` with expected
 * lines and clear it between phases. Every callback returns `answer`, and GetTouchState never
 * writes its out flag.
 */
#pragma once
// An automation delegate that records every call as one line of text, such
// as "PostSetValueRequest id 0.7".

#include "AAX_IAutomationDelegate.h"

#include <sstream>
#include <string>
#include <vector>

class RecordingAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    AAX_Result RegisterParameter(AAX_CParamID id) override { return record("RegisterParameter", id); }
    AAX_Result UnregisterParameter(AAX_CParamID id) override { return record("UnregisterParameter", id); }
    AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override
    {
        return record("PostSetValueRequest", id, &value);
    }
    AAX_Result PostCurrentValue(AAX_CParamID id, double value) override
    {
        return record("PostCurrentValue", id, &value);
    }
    AAX_Result PostTouchRequest(AAX_CParamID id) override { return record("PostTouchRequest", id); }
    AAX_Result PostReleaseRequest(AAX_CParamID id) override { return record("PostReleaseRequest", id); }
    AAX_Result GetTouchState(AAX_CParamID id, AAX_CBoolean*) override { return record("GetTouchState", id); }
    AAX_Result ParameterNameChanged(AAX_CParamID id) override { return record("ParameterNameChanged", id); }

    std::vector<std::string> calls;
    // What every call answers; the parameters never look at it.
    AAX_Result answer = 0;

private:
    // The value is streamed with the default six significant digits. A float 0.7 widened to double
    // therefore prints as "0.7".
    AAX_Result record(const char* name, AAX_CParamID id, const double* value = nullptr)
    {
        std::ostringstream line;
        line << name << ' ' << id;
        if (value != nullptr)
            line << ' ' << *value;
        calls.push_back(line.str());
        return answer;
    }
};
