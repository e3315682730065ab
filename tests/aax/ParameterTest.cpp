// The float parameter: values through its taper and display, names, steps,
// and the round trip of plug-in side changes through the automation delegate.

#include "LibraryFixture.h"
#include "RecordingAutomationDelegate.h"

#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
using Parameter = AAX_CParameter<float>;
using Calls = std::vector<std::string>;

// The defaults give identifier "gain", name "Gain", value 0.3 and a 0..1 taper. On that taper the
// normalized position equals the value, which most tests rely on. The unique_ptr owns the
// parameter, so reset or scope end runs its destructor, and the destructor unregisters from any
// attached delegate.
std::unique_ptr<Parameter> makeParameter(float defaultValue = 0.3f, const char* id = "gain",
                                         const char* name = "Gain", float min = 0, float max = 1)
{
    // The delegates are temporaries, as the framework's adapter passes them.
    return std::make_unique<Parameter>(id, AAX_CString(name), defaultValue,
                                       AAX_CLinearTaperDelegate<float, 0>(min, max),
                                       AAX_CNumberDisplayDelegate<float, 3>(), true);
}

float valueOf(const AAX_IParameter& parameter)
{
    // Starting at -1 makes a failed read show up as -1 as well as through the EXPECT_TRUE.
    float value = -1.0f;
    EXPECT_TRUE(parameter.GetValueAsFloat(&value));
    return value;
}
} // namespace

TEST(Parameter, NewParameterHoldsItsDefaultLimitedToTheTaper)
{
    const auto parameter = makeParameter(0.3f);
    EXPECT_EQ(valueOf(*parameter), 0.3f);
    EXPECT_NEAR(parameter->GetNormalizedValue(), 0.3, 1e-7);
    // A new parameter is expected to have 128 steps.
    EXPECT_EQ(parameter->GetNumberOfSteps(), 128u);
    EXPECT_EQ(parameter->GetType(), AAX_eParameterType_Continuous);
    EXPECT_EQ(parameter->GetOrientation(), 0);
    EXPECT_TRUE(parameter->Automatable());
    EXPECT_STREQ(parameter->Name().Get(), "Gain");
    EXPECT_STREQ(parameter->Identifier(), "gain");

    // A default outside the bounds: the value is limited, the default is kept.
    const auto outside = makeParameter(1.7f);
    // The 0..1 taper limits 1.7 to 1.0, and the normalized default reads 1.0 as well.
    EXPECT_EQ(valueOf(*outside), 1.0f);
    EXPECT_DOUBLE_EQ(outside->GetNormalizedDefaultValue(), 1.0);
    AAX_CLinearTaperDelegate<float, 0> wide(0, 10);
    // On the 0..10 taper the normalized default becomes 1.7 / 10 = 0.17. That is possible only if
    // the unlimited 1.7 was stored.
    outside->SetTaperDelegate(wide, true);
    EXPECT_NEAR(outside->GetNormalizedDefaultValue(), 0.17, 1e-6) << "the default itself is 1.7";
}

TEST(Parameter, NoCallReachesADelegateAttachedAfterConstruction)
{
    RecordingAutomationDelegate delegate;
    {
        auto parameter = makeParameter();
        // Attaching a delegate to a built parameter registers it once, right away. Leaving the
        // scope adds exactly one unregister.
        parameter->SetAutomationDelegate(&delegate);
        EXPECT_EQ(delegate.calls, Calls{"RegisterParameter gain"});
    }
    EXPECT_EQ(delegate.calls, (Calls{"RegisterParameter gain", "UnregisterParameter gain"}))
        << "destruction unregisters exactly once";
}

TEST(Parameter, ReplacingTheDelegateMovesTheRegistration)
{
    RecordingAutomationDelegate first, second;
    auto parameter = makeParameter();
    parameter->SetAutomationDelegate(&first);
    // Each replacement unregisters from the delegate it leaves and registers with the new one.
    // Passing null only unregisters.
    parameter->SetAutomationDelegate(&second);
    parameter->SetAutomationDelegate(nullptr);
    EXPECT_EQ(first.calls, (Calls{"RegisterParameter gain", "UnregisterParameter gain"}));
    EXPECT_EQ(second.calls, (Calls{"RegisterParameter gain", "UnregisterParameter gain"}));
    // The parameter is already detached, so its destruction adds nothing to the second delegate.
    parameter.reset();
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST(Parameter, PluginSideChangesRoundTripThroughTheHost)
{
    RecordingAutomationDelegate delegate;
    auto parameter = makeParameter(0.3f);
    parameter->SetAutomationDelegate(&delegate);
    delegate.calls.clear();

    // With a delegate attached, the call returns true but leaves the value at 0.3. It only asks
    // the host, through a touch, a set-value request and a release.
    EXPECT_TRUE(parameter->SetValueWithFloat(0.7f));
    EXPECT_EQ(valueOf(*parameter), 0.3f) << "the value waits for the host";
    ASSERT_EQ(delegate.calls.size(), 3u);
    EXPECT_EQ(delegate.calls[0], "PostTouchRequest gain");
    // rfind with position 0 checks that the line starts with the expected text.
    EXPECT_EQ(delegate.calls[1].rfind("PostSetValueRequest gain 0.7", 0), 0u) << delegate.calls[1];
    EXPECT_EQ(delegate.calls[2], "PostReleaseRequest gain");

    delegate.calls.clear();
    // UpdateNormalizedValue applies the value and posts it back as the current value. Repeating
    // the same 0.7 posts nothing.
    parameter->UpdateNormalizedValue(0.7);
    EXPECT_EQ(valueOf(*parameter), 0.7f);
    EXPECT_EQ(delegate.calls, Calls{"PostCurrentValue gain 0.7"});
    parameter->UpdateNormalizedValue(0.7);
    EXPECT_EQ(delegate.calls.size(), 1u) << "an unchanged value is not reported again";

    // Gestures and names go to the delegate as well.
    delegate.calls.clear();
    parameter->Touch();
    parameter->Release();
    // Renaming is reported with the identifier only. The new name is read back from the parameter.
    parameter->SetName(AAX_CString("Level"));
    EXPECT_EQ(delegate.calls,
              (Calls{"PostTouchRequest gain", "PostReleaseRequest gain", "ParameterNameChanged gain"}));
    EXPECT_STREQ(parameter->Name().Get(), "Level");
}

TEST(Parameter, WithoutADelegateChangesApplyAtOnce)
{
    auto parameter = makeParameter(0.3f);
    // With no delegate attached, set calls change the value directly instead of posting requests.
    parameter->SetNormalizedValue(0.25);
    EXPECT_EQ(valueOf(*parameter), 0.25f);
    parameter->SetNormalizedDefaultValue(0.6);
    EXPECT_EQ(valueOf(*parameter), 0.25f) << "a new default leaves the value";
    parameter->SetToDefaultValue();
    EXPECT_EQ(valueOf(*parameter), 0.6f);
    // The text has a leading space and a trailing unit, and it is still expected to parse as
    // 0.125.
    EXPECT_TRUE(parameter->SetValueFromString(AAX_CString(" 0.125 dB")));
    EXPECT_EQ(valueOf(*parameter), 0.125f);
    AAX_CString text("0.9");
    EXPECT_TRUE(parameter->SetValueWithString(text));
    EXPECT_EQ(valueOf(*parameter), 0.9f);
    // A position of 1.5 is limited to 1.0 by the 0..1 taper.
    parameter->SetNormalizedValue(1.5);
    EXPECT_EQ(valueOf(*parameter), 1.0f) << "limited by the taper";
}

TEST(Parameter, OtherValueKindsAndUnreadableTextsChangeNothing)
{
    // The float parameter answers false for bool, int32 and double values and for texts it cannot
    // read. Each out variable starts at a distinctive value so the later checks prove none was
    // written.
    auto parameter = makeParameter(0.3f);
    double normalized = 42.0;
    bool flag = true;
    int32_t integer = 42;
    double real = 42.0;
    EXPECT_FALSE(parameter->SetValueWithBool(true));
    EXPECT_FALSE(parameter->SetValueWithInt32(1));
    EXPECT_FALSE(parameter->SetValueWithDouble(0.9));
    EXPECT_FALSE(parameter->SetValueFromString(AAX_CString("loud")));
    EXPECT_FALSE(parameter->SetValueWithString(AAX_CString("")));
    EXPECT_FALSE(parameter->GetValueAsBool(&flag));
    EXPECT_FALSE(parameter->GetValueAsInt32(&integer));
    EXPECT_FALSE(parameter->GetValueAsDouble(&real));
    EXPECT_FALSE(parameter->GetNormalizedValueFromBool(true, &normalized));
    EXPECT_FALSE(parameter->GetNormalizedValueFromInt32(1, &normalized));
    EXPECT_FALSE(parameter->GetNormalizedValueFromDouble(0.5, &normalized));
    EXPECT_FALSE(parameter->GetNormalizedValueFromString(AAX_CString("x"), &normalized));
    EXPECT_FALSE(parameter->GetBoolFromNormalizedValue(0.5, &flag));
    EXPECT_FALSE(parameter->GetInt32FromNormalizedValue(0.5, &integer));
    EXPECT_FALSE(parameter->GetDoubleFromNormalizedValue(0.5, &real));
    // A null out pointer makes the text read return false.
    EXPECT_FALSE(parameter->GetValueAsString(nullptr));
    EXPECT_EQ(normalized, 42.0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(integer, 42);
    EXPECT_EQ(real, 42.0);
    EXPECT_EQ(valueOf(*parameter), 0.3f);
}

TEST(Parameter, TextsOfValuesAndPositions)
{
    auto parameter = makeParameter(0.5f);
    AAX_CString text;
    // GetValueString with a maximum of 4 still gives five characters, "0.500".
    // GetStringFromNormalizedValue with the same maximum gives "0.50".
    EXPECT_TRUE(parameter->GetValueString(4, &text));
    EXPECT_STREQ(text.Get(), "0.500") << "the value's own text ignores the maximum";
    EXPECT_TRUE(parameter->GetStringFromNormalizedValue(0.5, 4, text));
    EXPECT_STREQ(text.Get(), "0.50");
    EXPECT_TRUE(parameter->GetStringFromNormalizedValue(0.25, text));
    EXPECT_STREQ(text.Get(), "0.250");
    AAX_CString any;
    EXPECT_TRUE(parameter->GetValueAsString(&any));
    EXPECT_STREQ(any.Get(), "0.500");

    double normalized = 0;
    EXPECT_TRUE(parameter->GetNormalizedValueFromString(AAX_CString("0.75"), &normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.75);
    // 2.0 lies beyond the taper and maps to position 1.0.
    EXPECT_TRUE(parameter->GetNormalizedValueFromFloat(2.0f, &normalized));
    EXPECT_DOUBLE_EQ(normalized, 1.0);
    float real = 0;
    EXPECT_TRUE(parameter->GetFloatFromNormalizedValue(0.125, &real));
    EXPECT_EQ(real, 0.125f);

    // A reversed taper: the value lies outside minimum..maximum as written.
    AAX_CLinearTaperDelegate<float, 0> reversed(1, 0);
    // A taper from 1 down to 0 makes the conversion return false, yet the text "0.500" is still
    // written into the out string.
    parameter->SetTaperDelegate(reversed, true);
    EXPECT_FALSE(parameter->GetStringFromNormalizedValue(0.5, text));
    EXPECT_STREQ(text.Get(), "0.500") << "the text is written all the same";
}

TEST(Parameter, ShortenedNamesPickTheLongestThatFits)
{
    struct Case
    {
        int32_t length;
        const char* name;
    };
    auto parameter = makeParameter(0.3f, "id", "Low Clean");
    // With one abbreviation, any length of 9 or more, and -1, gives the full 9-character name.
    // Every shorter length gives "LwCl", including 2, where no name fits.
    parameter->AddShortenedName(AAX_CString("LwCl"));
    // clang-format off
    const Case oneAbbreviation[] = {{31, "Low Clean"}, {9, "Low Clean"}, {-1, "Low Clean"},
                                    {8, "LwCl"}, {5, "LwCl"}, {4, "LwCl"}, {2, "LwCl"}};
    // clang-format on
    for (const auto& c : oneAbbreviation)
        EXPECT_STREQ(parameter->ShortenedName(c.length).Get(), c.name) << c.length;

    // With "LwCl" (4) and "LowCln" (6), length 5 picks "LwCl" and length 7 picks "LowCln": the
    // longest that fits.
    parameter->AddShortenedName(AAX_CString("LowCln"));
    EXPECT_STREQ(parameter->ShortenedName(5).Get(), "LwCl");
    EXPECT_STREQ(parameter->ShortenedName(7).Get(), "LowCln");
    // "LoCl" has the same length as "LwCl" and takes its place.
    parameter->AddShortenedName(AAX_CString("LoCl"));
    EXPECT_STREQ(parameter->ShortenedName(4).Get(), "LoCl") << "same length replaces";
    // After clearing, even a length of 4 returns the full name.
    parameter->ClearShortenedNames();
    EXPECT_STREQ(parameter->ShortenedName(4).Get(), "Low Clean");
}

TEST(Parameter, StepsAndPositions)
{
    auto parameter = makeParameter();
    parameter->SetNumberOfSteps(2048);
    // 2048 steps span positions 0..2047, so step 1023 maps to 1023/2047. Step 5000 is limited to
    // 1.0.
    EXPECT_DOUBLE_EQ(parameter->GetNormalizedValueFromStep(1023), 1023.0 / 2047.0);
    EXPECT_DOUBLE_EQ(parameter->GetNormalizedValueFromStep(5000), 1.0);

    struct Case
    {
        uint32_t steps;
        double position;
        uint32_t step;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {2048, 0.25, 512}, {2048, 0.5, 1024}, {2048, 0.75, 1535}, {2048, 1.5, 2047}, {2048, -0.2, 0},
        {2048, nan, 0},
        {2, 0.5, 1}, {2, 0.25, 0},
        {128, 0.5, 64},
        {1, 0.7, 0},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        parameter->SetNumberOfSteps(c.steps);
        // The cases fit rounding the position times (steps − 1), limited to the last step. For
        // example, with 2048 steps, 0.25 × 2047 = 511.75 gives 512, 0.5 gives 1023.5 and so 1024,
        // and 0.75 gives 1535.25 and so 1535. With 128 steps, 0.5 × 127 = 63.5 gives 64. NaN and
        // -0.2 give 0, and 1.5 gives 2047.
        EXPECT_EQ(parameter->GetStepValueFromNormalizedValue(c.position), c.step)
            << c.steps << " steps at " << c.position;
    }

    // One step: every position is step 0 and setting a step changes nothing.
    parameter->SetNumberOfSteps(1);
    EXPECT_EQ(parameter->GetNormalizedValueFromStep(3), 0.0);
    // With one step, SetStepValue(3) leaves the value at 0.3.
    parameter->SetStepValue(3);
    EXPECT_EQ(valueOf(*parameter), 0.3f);

    parameter->SetNumberOfSteps(5);
    // Five steps give positions 0, 0.25, 0.5, 0.75 and 1, so step 3 is 0.75. GetStepValue reads 3
    // back.
    parameter->SetStepValue(3);
    EXPECT_EQ(valueOf(*parameter), 0.75f);
    EXPECT_EQ(parameter->GetStepValue(), 3u);
}

TEST(Parameter, NewTaperKeepsEitherTheValueOrThePosition)
{
    RecordingAutomationDelegate delegate;
    AAX_CLinearTaperDelegate<float, 0> wide(0, 10);

    auto keepValue = makeParameter(0.5f);
    // Keeping the value on the 0..10 taper leaves 0.5, so the position becomes 0.5 / 10 = 0.05.
    keepValue->SetTaperDelegate(wide, true);
    EXPECT_EQ(valueOf(*keepValue), 0.5f);
    EXPECT_NEAR(keepValue->GetNormalizedValue(), 0.05, 1e-7);

    auto keepPosition = makeParameter(0.5f);
    keepPosition->SetAutomationDelegate(&delegate);
    delegate.calls.clear();
    // Keeping the position maps 0.5 to 0.5 × 10 = 5.0. The delegate gets the unchanged position as
    // the current value.
    keepPosition->SetTaperDelegate(wide, false);
    EXPECT_EQ(valueOf(*keepPosition), 5.0f);
    EXPECT_EQ(delegate.calls, Calls{"PostCurrentValue gain 0.5"});

    // An equal taper still tells the host the unchanged position.
    delegate.calls.clear();
    keepPosition->SetTaperDelegate(wide, false);
    EXPECT_EQ(delegate.calls, Calls{"PostCurrentValue gain 0.5"});

    // With a delegate, keeping the value asks the host for the new position.
    delegate.calls.clear();
    AAX_CLinearTaperDelegate<float, 0> wider(0, 20);
    // Keeping the value 5 on a 0..20 taper needs position 5 / 20 = 0.25. With a delegate attached,
    // that position is requested with a touch and release instead of being applied.
    keepPosition->SetTaperDelegate(wider, true);
    EXPECT_EQ(delegate.calls,
              (Calls{"PostTouchRequest gain", "PostSetValueRequest gain 0.25", "PostReleaseRequest gain"}));
    keepPosition->SetAutomationDelegate(nullptr);
}

TEST(Parameter, DelegatesOfAnotherValueTypeAreRefused)
{
    auto parameter = makeParameter(0.5f);
    AAX_CLinearTaperDelegate<double, 0> doubleTaper(0, 10);
    // A taper for double values is refused, so the value and the position stay 0.5.
    parameter->SetTaperDelegate(doubleTaper, false);
    EXPECT_EQ(valueOf(*parameter), 0.5f);
    EXPECT_DOUBLE_EQ(parameter->GetNormalizedValue(), 0.5);
    AAX_CNumberDisplayDelegate<double, 3> doubleDisplay;
    // A display for double values is refused as well. The text still comes from the float display,
    // "0.500".
    parameter->SetDisplayDelegate(doubleDisplay);
    AAX_CString text;
    EXPECT_TRUE(parameter->GetValueString(&text));
    EXPECT_STREQ(text.Get(), "0.500");
}

TEST(Parameter, NewDisplayMakesTheHostAskForTheText)
{
    RecordingAutomationDelegate delegate;
    auto parameter = makeParameter(0.25f);
    parameter->SetAutomationDelegate(&delegate);
    delegate.calls.clear();
    AAX_CNumberDisplayDelegate<float, 3> display;
    // Replacing the display posts the unchanged current value 0.25 to the delegate.
    parameter->SetDisplayDelegate(display);
    EXPECT_EQ(delegate.calls, Calls{"PostCurrentValue gain 0.25"});
    parameter->SetAutomationDelegate(nullptr);
}

TEST(Parameter, ValueSnapshotCarriesIdentifierAndValue)
{
    auto parameter = makeParameter(0.4f);
    // The clone is a snapshot. Setting 0.9 afterwards, applied at once with no delegate, does not
    // reach it, and a clone of the clone still reads 0.4.
    std::unique_ptr<AAX_IParameterValue> value(parameter->CloneValue());
    parameter->SetValueWithFloat(0.9f);
    std::unique_ptr<AAX_IParameterValue> copy(value->Clone());
    float real = 0;
    EXPECT_TRUE(copy->GetValueAsFloat(&real));
    EXPECT_EQ(real, 0.4f);
    EXPECT_STREQ(copy->Identifier(), "gain");
    bool flag = false;
    AAX_CString text("kept");
    // The snapshot answers only as a float. The refused text read leaves "kept" in place.
    EXPECT_FALSE(copy->GetValueAsBool(&flag));
    EXPECT_FALSE(copy->GetValueAsString(&text));
    EXPECT_STREQ(text.Get(), "kept");
}

using ParameterReports = LibraryFixture;

TEST_F(ParameterReports, LongIdentifiersAreCutAndReported)
{
    // Pointing the host services at the fixture's host makes assert failures appear in its log.
    AAX_CHostServices::Set(host.unknown());
    const std::string id31(31, 'a');
    // 31 b's plus nine digits make 40 characters. The 31-character identifier is kept whole, while
    // the 40-character one is cut to its first 31 and reported once.
    const std::string id40 = std::string(31, 'b') + "123456789";
    {
        const auto whole = makeParameter(0.3f, id31.c_str());
        EXPECT_EQ(whole->Identifier(), id31);
        EXPECT_EQ(host.log().count("HostServices.HandleAssertFailure"), 0u);
    }
    const auto cut = makeParameter(0.3f, id40.c_str());
    EXPECT_EQ(cut->Identifier(), std::string(31, 'b'));
    const auto reports = host.log().named("HostServices.HandleAssertFailure");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args, (std::vector<std::string>{"AAX_CParameter", "204",
                                                         "len < eParameterDefaultMaxIdentifierSize", "1"}));
    // Cloning the cut identifier copies its 31 characters and adds no second report.
    std::unique_ptr<AAX_IParameterValue> snapshot(cut->CloneValue());
    EXPECT_EQ(std::string(snapshot->Identifier()), std::string(31, 'b'));
    EXPECT_EQ(host.log().count("HostServices.HandleAssertFailure"), 1u) << "a cut identifier copies silently";
}

TEST_F(ParameterReports, ZeroStepsAreReportedAndIgnored)
{
    AAX_CHostServices::Set(host.unknown());
    auto parameter = makeParameter();
    // Zero steps are reported once and ignored, so the count stays at 128.
    parameter->SetNumberOfSteps(0);
    EXPECT_EQ(parameter->GetNumberOfSteps(), 128u);
    const auto reports = host.log().named("HostServices.HandleAssertFailure");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args, (std::vector<std::string>{"AAX_CParameter", "847", "0 < numSteps", "1"}));
}

TEST(Parameter, NullOutPointersAndANullIdentifierAreSafe)
{
    // A null identifier reads back as an empty string. Each conversion given a null out pointer
    // returns false.
    auto parameter = makeParameter(0.5f, nullptr);
    EXPECT_STREQ(parameter->Identifier(), "");
    EXPECT_FALSE(parameter->GetValueAsFloat(nullptr));
    EXPECT_FALSE(parameter->GetNormalizedValueFromFloat(0.5f, nullptr));
    EXPECT_FALSE(parameter->GetNormalizedValueFromString(AAX_CString("0.5"), nullptr));
    EXPECT_FALSE(parameter->GetFloatFromNormalizedValue(0.5, nullptr));
    EXPECT_FALSE(parameter->GetValueString(nullptr));
    EXPECT_FALSE(parameter->GetValueString(4, nullptr));
}
