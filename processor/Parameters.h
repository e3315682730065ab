#pragma once

#include <juce_core/juce_core.h>

// Identifiers and display names of the four parameters. They are built when
// the library is loaded, in this order, so they exist before any processor.
extern const juce::String lowCleanParamID;
extern const juce::String lowCleanParamName;
extern const juce::String midCleanParamID;
extern const juce::String midCleanParamName;
extern const juce::String highCleanParamID;
extern const juce::String highCleanParamName;
extern const juce::String mixParamID;
extern const juce::String mixParamName;

// The text shown for a plain value (0..100): "0" when the hundredfold value
// truncates to zero, otherwise the value with exactly two decimals. The
// length limit is ignored: the text is never shortened.
juce::String cleanValueToText(float value, int maximumStringLength);

// The plain value for a typed text: its leading decimal number, neither
// clamped nor snapped (the parameter does both). A text without a number,
// or one that reads as NaN, gives 0.
float cleanTextToValue(const juce::String& text);
