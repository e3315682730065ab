#include "processor/Parameters.h"

#include <cmath>

const juce::String lowCleanParamID{"lowClean"};
const juce::String lowCleanParamName{"Low Clean"};
const juce::String midCleanParamID{"midClean"};
const juce::String midCleanParamName{"Mid Clean"};
const juce::String highCleanParamID{"highClean"};
const juce::String highCleanParamName{"High Clean"};
const juce::String mixParamID{"mix"};
const juce::String mixParamName{"Mix"};

juce::String cleanValueToText(float value, int /*maximumStringLength*/)
{
    // Truncating the single-precision product toward zero gives 0 exactly
    // when it lies strictly between -1 and 1; comparing avoids converting
    // out-of-range floats to int.
    const float hundredfold = value * 100.0f;
    if (hundredfold > -1.0f && hundredfold < 1.0f)
        return "0";
    return juce::String(static_cast<double>(value), 2);
}

float cleanTextToValue(const juce::String& text)
{
    const auto value = static_cast<float>(text.getDoubleValue());
    return std::isnan(value) ? 0.0f : value;
}
