// The two knob looks, checked on rendered images.
#include "GuiTestSupport.h"

#include "editor/KnobLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr float scale = 4.0f; // rendered 4x, so that one pixel of the knob spans 4 x 4
// Angles are measured clockwise from twelve o'clock, as the sin and cos below show: value 0 sits
// at 1.2π (216°), value 100 at 2.8π (144°), a sweep of 288°.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

struct RenderedKnob
{
    juce::Image image;
    // Half the knob's size, e.g. 31 for 62.
    float centre; // in knob pixels
};

// Renders a standalone slider with the editor's style and range at 4x; configure runs just before
// the snapshot, and the look is cleared before the slider is destroyed.
RenderedKnob render(juce::LookAndFeel& look, int size, double value, bool enabled = true,
                    std::function<void(juce::Slider&)> configure = {})
{
    juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange(0.0, 100.0, 0.01);
    knob.setValue(value, juce::dontSendNotification);
    knob.setEnabled(enabled);
    knob.setLookAndFeel(&look);
    knob.setSize(size, size);
    if (configure)
        configure(knob);
    RenderedKnob result{knob.createComponentSnapshot(knob.getLocalBounds(), true, scale), size * 0.5f};
    knob.setLookAndFeel(nullptr);
    return result;
}

juce::Colour pixelAt(const juce::Image& image, float x, float y) // knob pixels
{
    // Scales then truncates, so knob point (0.9, 31) reads image pixel (3, 124).
    return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool isWhite(juce::Colour c)
{
    // Allows a few levels below 255 in every channel, alpha included.
    return c.getAlpha() > 250 && c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
}

// Centre of the white pixels inside the ring, in knob pixels: the thumb.
juce::Point<float> whiteCentroid(const RenderedKnob& knob)
{
    // Only pixels more than 3 knob pixels inside the rim count, which leaves out the white ring;
    // for size 62 that is within 28 knob pixels, 112 image pixels, of the centre.
    const auto limit = (knob.centre - 3.0f) * scale;
    const auto c = knob.centre * scale;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < knob.image.getHeight(); ++y)
        for (int x = 0; x < knob.image.getWidth(); ++x)
            if (std::hypot(x + 0.5f - c, y + 0.5f - c) < limit && isWhite(knob.image.getPixelAt(x, y)))
            {
                // Half a pixel takes each pixel's centre, the same point the distance test uses.
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    // No white inside the ring gives (-1, -1), which the small-knob test checks for.
    if (n == 0)
        return {-1.0f, -1.0f};
    return {static_cast<float>(sx / n / scale), static_cast<float>(sy / n / scale)};
}

int countPixels(const juce::Image& image, const std::function<bool(juce::Colour)>& match)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += match(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}

bool isRed(juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
}

struct ThumbCase
{
    int size;
    double value;
    float arcRadius; // radius of the thumb's circle for this size
};

class KnobThumb : public testing::TestWithParam<ThumbCase>
{
};

TEST_P(KnobThumb, SitsOnTheArcCircleAtTheValuesAngleOverTheDiscInsideTheRing)
{
    const auto& param = GetParam();
    YellowKnobLookAndFeel yellow;
    BlackKnobLookAndFeel black;

    for (auto* look : {static_cast<juce::LookAndFeel*>(&yellow), static_cast<juce::LookAndFeel*>(&black)})
    {
        const auto knob = render(*look, param.size, param.value);
        // At value 50 the angle is 1.2π + 0.5 × 1.6π = 2π, straight up: for size 62 the thumb is
        // expected at (31, 14.309).
        const auto angle = startAngle + static_cast<float>(param.value / 100.0) * (endAngle - startAngle);
        const juce::Point<float> expected(knob.centre + param.arcRadius * std::sin(angle),
                                          knob.centre - param.arcRadius * std::cos(angle));
        const auto thumb = whiteCentroid(knob);
        // Within a fifth of a knob pixel, less than one image pixel of the 4x render.
        EXPECT_NEAR(thumb.x, expected.x, 0.2f);
        EXPECT_NEAR(thumb.y, expected.y, 0.2f);

        // The disc, opposite the thumb, in the look's colour.
        const auto disc = look == &yellow ? juce::Colour(0xFFDCA200u) : juce::Colour(0xFF000000u);
        // Mirroring the thumb through the centre gives a point on the disc opposite it, e.g. (31,
        // 47.691) for value 50 at size 62.
        EXPECT_EQ(pixelAt(knob.image, 2.0f * knob.centre - expected.x, 2.0f * knob.centre - expected.y),
                  disc);

        // The white ring at the disc's edge, nothing outside it.
        EXPECT_TRUE(isWhite(pixelAt(knob.image, knob.centre, 0.9f)));
        // 0.9 knob pixels in from the top and left rims lies on the ring; the corner at (0.1, 0.1)
        // is outside the circle and stays transparent.
        EXPECT_TRUE(isWhite(pixelAt(knob.image, 0.9f, knob.centre)));
        EXPECT_EQ(pixelAt(knob.image, 0.1f, 0.1f).getAlpha(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(MinimumMiddleMaximum, KnobThumb,
                         testing::Values(ThumbCase{62, 0.0, 16.691f}, ThumbCase{62, 50.0, 16.691f},
                                         ThumbCase{62, 100.0, 16.691f}, ThumbCase{45, 0.0, 9.659f},
                                         ThumbCase{45, 50.0, 9.659f}, ThumbCase{45, 100.0, 9.659f}),
                         [](const testing::TestParamInfo<ThumbCase>& info)
                         {
                             return "Size" + std::to_string(info.param.size) + "Value" +
                                    std::to_string(static_cast<int>(info.param.value));
                         });

TEST(KnobLook, ValueArcIsDrawnOnlyWhenTheKnobIsEnabledTrackArcAlways)
{
    YellowKnobLookAndFeel look;
    // Opaque red and green replace the look's transparent arc colours so that the value and track
    // arcs can be counted.
    const auto opaqueArcs = [](juce::Slider& knob)
    {
        knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        knob.setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(0xFF00FF00u));
    };
    const auto isGreen = [](juce::Colour c)
    { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; };

    const auto enabled = render(look, 62, 100.0, true, opaqueArcs);
    const auto disabled = render(look, 62, 100.0, false, opaqueArcs);
    // 1000 image pixels is about 62 knob pixels at 16 image pixels each.
    EXPECT_GT(countPixels(enabled.image, isRed), 1000);
    EXPECT_EQ(countPixels(disabled.image, isRed), 0);
    EXPECT_GT(countPixels(disabled.image, isGreen), 1000);

    // With the look's own transparent arc colours neither arc shows.
    const auto plain = render(look, 62, 100.0);
    EXPECT_EQ(countPixels(plain.image, isRed), 0);
    EXPECT_EQ(countPixels(plain.image, isGreen), 0);

    // At the minimum the value arc is empty.
    const auto atMinimum = render(look, 62, 0.0, true, opaqueArcs);
    // At 0 the value arc sweeps no angle; a count below 200 image pixels, about 12 knob pixels, is
    // tolerated.
    EXPECT_LT(countPixels(atMinimum.image, isRed), 200);
}

// Alpha and whiteness agree pixel for pixel, so the two looks differ only in the disc's colour.
TEST(KnobLook, BothLooksDrawTheSameGeometryInTheirOwnDiscColour)
{
    YellowKnobLookAndFeel yellow;
    BlackKnobLookAndFeel black;
    const auto a = render(yellow, 62, 37.5).image;
    const auto b = render(black, 62, 37.5).image;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            ASSERT_EQ(a.getPixelAt(x, y).getAlpha(), b.getPixelAt(x, y).getAlpha()) << x << "," << y;
            ASSERT_EQ(isWhite(a.getPixelAt(x, y)), isWhite(b.getPixelAt(x, y))) << x << "," << y;
        }
}

TEST(KnobLook, KnobOfTwentyPixelsOrLessStillShowsDiscAndRingWithoutAThumb)
{
    YellowKnobLookAndFeel look;
    const auto knob = render(look, 20, 50.0);
    // The disc still fills the centre and the ring the rim, but whiteCentroid finds no white
    // inside the ring, so no thumb was drawn.
    EXPECT_EQ(pixelAt(knob.image, 10.0f, 10.0f), juce::Colour(0xFFDCA200u));
    EXPECT_TRUE(isWhite(pixelAt(knob.image, 10.0f, 0.9f)));
    EXPECT_EQ(whiteCentroid(knob).x, -1.0f);
}

TEST(KnobLook, ColoursAndLayout)
{
    YellowKnobLookAndFeel yellow;
    BlackKnobLookAndFeel black;
    for (auto* look : {static_cast<juce::LookAndFeel*>(&yellow), static_cast<juce::LookAndFeel*>(&black)})
    {
        // The thumb is white and both arc colours transparent, which is why the plain render shows
        // no arc.
        EXPECT_EQ(look->findColour(juce::Slider::thumbColourId).getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(look->findColour(juce::Slider::rotarySliderOutlineColourId).getARGB(), 0x00FFFFFFu);
        EXPECT_EQ(look->findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0x00FFFFFFu);

        juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setSize(62, 62);
        // The slider area fills the whole component: no room is kept for a text box.
        EXPECT_EQ(look->getSliderLayout(knob).sliderBounds, knob.getLocalBounds());
    }
}
} // namespace
