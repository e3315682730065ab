/*
 * Tests the parameters' text conversions, both the free functions and as the framework's
 * parameters use them, the fixed layout of the four parameters, and the snapping of set values to
 * the 0.01 grid. Texts go through cleanValueToText and cleanTextToValue. Plain values run from 0
 * to 100, and normalised values are the plain value divided by 100.
 */
#include "ProcessorTestSupport.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using corvale::test::parameterValue;

struct ValueText
{
    float value;
    const char* text;
};

const ValueText valueTexts[] = {
    {0.0f, "0"},    {0.004f, "0"},     {-0.004f, "0"},      {0.01f, "0.01"},
    {0.5f, "0.50"}, {12.5f, "12.50"},  {37.25f, "37.25"},   {100.0f, "100.00"},
    {0.0099f, "0"}, {-0.01f, "-0.01"}, {99.999f, "100.00"},
};

TEST(ValueToText, WritesTwoDecimalsOrZero)
{
    for (const auto& [value, text] : valueTexts)
        EXPECT_EQ(cleanValueToText(value, 100), text) << "value " << value;
}

// The length limit is ignored, so "100.00" stays whole at a limit of 4, and so does "37.25" at 0.
TEST(ValueToText, NeverShortensTheText)
{
    EXPECT_EQ(cleanValueToText(100.0f, 4), "100.00");
    EXPECT_EQ(cleanValueToText(37.25f, 0), "37.25");
}

struct TextValue
{
    const char* text;
    float value;
    float normalised; // after the parameter snaps and clamps it
};

// The middle column is the leading number as read, unclamped. The last column is the normalised
// value the parameter answers once it has clamped to 0..100 and snapped to 0.01, so "150" gives
// 1.0 and "-3" gives 0.0. Empty text, text with no number and NaN texts all read as 0.
const TextValue textValues[] = {
    {"37.5 %", 37.5f, 0.375f}, {" 12", 12.0f, 0.12f},  {"0", 0.0f, 0.0f},   {"", 0.0f, 0.0f},
    {"abc", 0.0f, 0.0f},       {"150", 150.0f, 1.0f},  {"-3", -3.0f, 0.0f}, {"12.345", 12.345f, 0.1235f},
    {"nan", 0.0f, 0.0f},       {"NaN dB", 0.0f, 0.0f},
};

TEST(TextToValue, ReadsTheLeadingNumberWithoutClamping)
{
    for (const auto& [text, value, normalised] : textValues)
        EXPECT_FLOAT_EQ(cleanTextToValue(text), value) << "text '" << text << "'";
}

TEST(TextToValue, NeverReturnsNaN)
{
    for (const char* text : {"nan", "-nan", "NAN", "  nan(1)"})
        EXPECT_FALSE(std::isnan(cleanTextToValue(text))) << text;
}

// The framework's parameters use the same pair, and snap and clamp.
TEST(ParameterTexts, GoThroughTheFrameworksParameters)
{
    TWCorvaleAudioProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        // Each parameter is checked against every row of textValues, so all four share one text
        // conversion and one range.
        for (const auto& [text, value, normalised] : textValues)
            EXPECT_NEAR(parameter->getValueForText(text), normalised, 1e-6f) << "text '" << text << "'";

        EXPECT_EQ(parameter->getText(0.5f, 100), "50.00");
        EXPECT_EQ(parameter->getText(1.0f, 4), "100.00");
        EXPECT_EQ(parameter->getText(0.0f, 100), "0");
        // 0.3725 normalised is 37.25 plain, and it comes back with two decimals.
        EXPECT_EQ(parameter->getText(0.3725f, 100), "37.25");
    }
}

struct LayoutRow
{
    const juce::String* id;
    const juce::String* name;
    const char* idText;
    const char* nameText;
    float defaultValue;
};

// The rows hold the expected texts as literals, so the test fails if the shared id or name
// constants change, as well as if the parameters do.
const LayoutRow layoutRows[] = {
    {&lowCleanParamID, &lowCleanParamName, "lowClean", "Low Clean", 0.0f},
    {&midCleanParamID, &midCleanParamName, "midClean", "Mid Clean", 0.0f},
    {&highCleanParamID, &highCleanParamName, "highClean", "High Clean", 0.0f},
    {&mixParamID, &mixParamName, "mix", "Mix", 100.0f},
};

TEST(ParameterLayout, HoldsTheFourParametersInOrder)
{
    TWCorvaleAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 4);

    // The index i is checked as both the position in getParameters() and the parameter's own
    // index, so the order of the parameters is fixed.
    for (int i = 0; i < 4; ++i)
    {
        const auto& row = layoutRows[i];
        EXPECT_EQ(*row.id, row.idText);
        EXPECT_EQ(*row.name, row.nameText);

        auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterIndex(), i);
        EXPECT_EQ(parameter->paramID, row.idText);
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_EQ(parameter->getName(100), row.nameText);
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_EQ(parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE(parameter->isMetaParameter());
        EXPECT_TRUE(parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ(range.start, 0.0f);
        EXPECT_EQ(range.end, 100.0f);
        EXPECT_EQ(range.interval, 0.01f);
        EXPECT_EQ(range.skew, 1.0f);
        EXPECT_FALSE(range.symmetricSkew);

        const auto& base = static_cast<const juce::AudioProcessorParameter&>(*parameter);
        // Defaults are stored normalised, so Mix's default of 100 reads as 1.0 here and as 100
        // through the tree's raw value.
        EXPECT_FLOAT_EQ(base.getDefaultValue(), row.defaultValue / 100.0f);
        EXPECT_FLOAT_EQ(base.getValue(), row.defaultValue / 100.0f);
        EXPECT_FLOAT_EQ(parameterValue(processor, *row.id), row.defaultValue);
        EXPECT_EQ(processor.apvts.getParameter(*row.id), parameter);
    }
}

TEST(ParameterLayout, SnapsSetValuesToTheGrid)
{
    TWCorvaleAudioProcessor processor;
    auto* mix = processor.apvts.getParameter(mixParamID);
    // 0.123456 normalised is 12.3456 plain, which snaps to the nearest step of 0.01, giving 12.35.
    // Both the tree's raw value and the text show the snapped value.
    mix->setValueNotifyingHost(0.123456f);
    EXPECT_FLOAT_EQ(parameterValue(processor, mixParamID), 12.35f);
    EXPECT_EQ(mix->getCurrentValueAsText(), "12.35");
}

} // namespace
