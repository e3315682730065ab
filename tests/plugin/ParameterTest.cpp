// Parameters of a loaded instance as the host lists, converts, sets and
// automates them through the framework's adapter.

#include "PluginFixture.h"

#include "HostString.h"

#include "AAX_Errors.h"

using corvale::host::HostString;
using corvale::host::PluginInstance;
using corvale::test::Block;
using corvale::test::noise;
using corvale::test::renderDirect;
using corvale::test::renderHosted;
using corvale::test::Signal;
using corvale::test::totalFrames;

class Parameters : public PluginFixture
{
};

// The processor's four and the adapter's master bypass. The adapter answers
// GetParameterValueString with the normalised number and
// GetParameterStringFromValue with the processor's own texts.
TEST_F(Parameters, ListedWithTheirTextsAndConversions)
{
    struct Conversion
    {
        const char* text;
        double normalised;
    };
    const struct
    {
        const char* id;
        const char* name;
        double defaultValue;
        int32_t steps;
        const char* valueText;   // of the default
        const char* valueString; // of the default
        const char* textOfThreeEighths;
        std::vector<Conversion> conversions;
    } expected[] = {
        {"lowClean",
         "Low Clean",
         0.0,
         2048,
         "0",
         "0.000",
         "37.50",
         {{"37.5", 0.375}, {"150", 1.0}, {"-5", 0.0}, {"x", 0.0}}},
        {"midClean", "Mid Clean", 0.0, 2048, "0", "0.000", "37.50", {{"100", 1.0}, {"50", 0.5}}},
        {"highClean", "High Clean", 0.0, 2048, "0", "0.000", "37.50", {{"12.5", 0.125}}},
        {"mix", "Mix", 1.0, 2048, "100.00", "1.000", "37.50", {{"70", 0.7}, {"0", 0.0}}},
        {"MasterBypassID",
         "Master Bypass",
         0.0,
         2,
         "Off",
         "0.000",
         "Off",
         {{"On", 1.0}, {"Off", 0.0}, {"1", 1.0}}},
    };

    host.log().clear();
    auto instance = newInstance(2, 48000.0);
    ASSERT_TRUE(instance);
    std::vector<std::string> ids;
    for (const auto& e : expected)
        ids.push_back(e.id);
    ASSERT_EQ(instance->parameterIDs(), ids);
    // Initialising asked the host's controller for the rate and stem formats
    // and registered every parameter with the host's automation.
    EXPECT_GE(host.log().count("Controller.GetSampleRate"), 1u);
    EXPECT_GE(host.log().count("Controller.GetInputStemFormat"), 1u);
    std::vector<std::string> registered;
    for (const auto& call : host.log().named("AutomationDelegate.RegisterParameter"))
        registered.push_back(call.args.at(0));
    EXPECT_EQ(registered, ids);
    EXPECT_EQ(instance->bypassParameter(), "MasterBypassID");

    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.id);
        const auto info = instance->parameter(e.id);
        EXPECT_EQ(info.name, e.name);
        EXPECT_EQ(info.defaultValue, e.defaultValue);
        EXPECT_EQ(info.value, e.defaultValue);
        EXPECT_EQ(info.steps, e.steps);
        EXPECT_EQ(info.valueText, e.valueText);
        EXPECT_EQ(instance->findParameter(e.name), e.id);

        HostString valueString, text;
        EXPECT_EQ(instance->effect()->GetParameterValueString(e.id, &valueString, 32), AAX_SUCCESS);
        EXPECT_EQ(valueString.text(), e.valueString);
        EXPECT_EQ(instance->effect()->GetParameterStringFromValue(e.id, 0.375, &text, 32), AAX_SUCCESS);
        EXPECT_EQ(text.text(), e.textOfThreeEighths);
        for (const auto& conversion : e.conversions)
        {
            double value = -1.0;
            EXPECT_EQ(
                instance->effect()->GetParameterValueFromString(e.id, &value, HostString(conversion.text)),
                AAX_SUCCESS);
            // The framework converts in single precision.
            EXPECT_EQ(static_cast<float>(value), static_cast<float>(conversion.normalised))
                << conversion.text;
        }
    }

    double value = 0.0;
    EXPECT_NE(instance->effect()->GetParameterValueFromString("nope", &value, HostString("1")), AAX_SUCCESS);
    EXPECT_EQ(instance->findParameter("nope"), "");
}
