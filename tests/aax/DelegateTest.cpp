// Taper and display delegates: conversions between real values, normalized
// positions and texts.

#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using Taper = AAX_CLinearTaperDelegate<float, 0>;
using Display = AAX_CNumberDisplayDelegate<float, 3>;

// Each row gives bounds, a normalized input with its real result, a real input with its normalized
// result, and a value to limit; e.g. the reversed bounds 1..0 map 0.25 to (0.25 - 1) / (0 - 1) =
// 0.75, and equal bounds 5..5 always give 5 and 0.5.
TEST(LinearTaper, ConvertsAndLimitsForOrderedEqualAndReversedBounds)
{
    struct Case
    {
        float min, max;
        double normalizedIn;
        float realOut;
        float realIn;
        double normalizedOut;
        float constrainIn, constrainOut;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1,  0.25,  0.25f, 0.25f, 0.25, 0.5f,  0.5f},
        {0, 1,  1.5,   1.0f,  2.0f,  1.0,  -3.0f, 0.0f},
        {0, 1,  -0.5,  0.0f,  -1.0f, 0.0,  1.0f,  1.0f},
        {5, 5,  0.3,   5.0f,  7.0f,  0.5,  -9.0f, 5.0f},
        {5, 5,  -4.0,  5.0f,  5.0f,  0.5,  5.0f,  5.0f},
        {1, 0,  0.0,   1.0f,  0.25f, 0.75, 2.0f,  1.0f},
        {1, 0,  1.0,   0.0f,  3.0f,  0.0,  -1.0f, 0.0f},
        {0, 10, 0.05,  0.5f,  5.0f,  0.5,  11.0f, 10.0f},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounds " << c.min << ".." << c.max);
        const Taper taper(c.min, c.max);
        // Normalized inputs outside 0..1 are limited too: 1.5 gives 1 and -0.5 gives 0 for bounds
        // 0..1.
        EXPECT_FLOAT_EQ(taper.NormalizedToReal(c.normalizedIn), c.realOut);
        EXPECT_DOUBLE_EQ(taper.RealToNormalized(c.realIn), c.normalizedOut);
        // Exact comparison, because limited results equal a bound exactly; the reversed bounds
        // 1..0 still limit 2 to 1 and -1 to 0.
        EXPECT_EQ(taper.ConstrainRealValue(c.constrainIn), c.constrainOut);
    }
}

TEST(LinearTaper, NaNPassesTheLimitUnchanged)
{
    const Taper taper(0, 1);
    // Every comparison with NaN is false, so neither bound replaces it.
    EXPECT_TRUE(std::isnan(taper.ConstrainRealValue(std::numeric_limits<float>::quiet_NaN())));
}

TEST(LinearTaper, ConversionsGoThroughTheOverriddenLimit)
{
    // A derived taper that limits to 0.5 at most: both conversions use it.
    struct HalfTaper : Taper
    {
        HalfTaper() : Taper(0, 1) {}
        float ConstrainRealValue(float value) const override { return value > 0.5f ? 0.5f : value; }
    };
    const HalfTaper taper;
    // 0.9 normalized is 0.9 real, which the override limits to 0.5.
    EXPECT_FLOAT_EQ(taper.NormalizedToReal(0.9), 0.5f);
    // 0.9 real is limited to 0.5 before conversion, giving 0.5 normalized.
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(0.9f), 0.5);
}

TEST(LinearTaper, CloneKeepsTheBoundsAndOutlivesItsSource)
{
    auto source = std::make_unique<Taper>(2.0f, 4.0f);
    // The clone is taken before the source is destroyed, so the clone must own its own bounds.
    std::unique_ptr<AAX_ITaperDelegateBase> clone(source->Clone());
    source.reset();
    const auto* taper = dynamic_cast<AAX_ITaperDelegate<float>*>(clone.get());
    ASSERT_NE(taper, nullptr);
    EXPECT_EQ(taper->GetMinimumValue(), 2.0f);
    EXPECT_EQ(taper->GetMaximumValue(), 4.0f);
    // 2 + 0.5 * (4 - 2) = 3.
    EXPECT_FLOAT_EQ(taper->NormalizedToReal(0.5), 3.0f);
}

// Three decimals are written and then cut to maxChars; e.g. "0.500" cut to 4 gives "0.50", and
// zero or a negative maximum gives an empty text, which still counts as success.
TEST(NumberDisplay, WritesThreeDecimalsCutToTheMaximum)
{
    struct Case
    {
        float value;
        int32_t maxChars;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0.5f,   4,  "0.50"},
        {0.5f,   5,  "0.500"},
        {0.5f,   2,  "0"},     // the cut ends on the point, which goes too
        {0.5f,   1,  "0"},
        {0.5f,   0,  ""},
        {0.5f,   -3, ""},
        {12.5f,  3,  "12"},
        {1.0f,   10, "1.000"}, // nothing is added to reach the maximum
        {-0.25f, 6,  "-0.250"},
    };
    // clang-format on
    const Display display;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.maxChars);
        // Starting from "old" shows the text is replaced rather than appended to.
        AAX_CString text("old");
        EXPECT_TRUE(display.ValueToString(c.value, c.maxChars, &text));
        EXPECT_STREQ(text.Get(), c.text);
    }
    AAX_CString text("old");
    // Without a maximum the full three decimals are kept.
    EXPECT_TRUE(display.ValueToString(0.5f, &text));
    EXPECT_STREQ(text.Get(), "0.500");
}

// Leading spaces are skipped, trailing text such as " dB" is ignored and exponents are read; a
// failed read sets the value to 0 rather than leaving the 99.
TEST(NumberDisplay, ReadsANumberAtTheStartOfTheText)
{
    struct Case
    {
        const char* text;
        bool parsed;
        float value;
    };
    // clang-format off
    const Case cases[] = {
        {"0.25",      true,  0.25f},
        {"   0.25",   true,  0.25f},
        {"0.25 dB",   true,  0.25f},
        {"1e-3",      true,  0.001f},
        {"-2",        true,  -2.0f},
        {"abc",       false, 0.0f},
        {"",          false, 0.0f},
    };
    // clang-format on
    const Display display;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        float value = 99.0f;
        EXPECT_EQ(display.StringToValue(AAX_CString(c.text), &value), c.parsed);
        EXPECT_FLOAT_EQ(value, c.value);
    }
}

TEST(NumberDisplay, CloneIsIndependentOfItsSource)
{
    auto source = std::make_unique<Display>();
    std::unique_ptr<AAX_IDisplayDelegate<float>> clone(source->Clone());
    source.reset();
    AAX_CString text;
    EXPECT_TRUE(clone->ValueToString(0.125f, &text));
    EXPECT_STREQ(text.Get(), "0.125");
}

// Each conversion answers false when its out pointer is null.
TEST(NumberDisplay, RefusesNullOutPointers)
{
    const Display display;
    EXPECT_FALSE(display.ValueToString(0.5f, nullptr));
    EXPECT_FALSE(display.ValueToString(0.5f, 4, nullptr));
    EXPECT_FALSE(display.StringToValue(AAX_CString("1"), nullptr));
}
