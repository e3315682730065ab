/*
 * Paints rotary knobs in layers inside the slider's rectangle. The disc sits one pixel in, the
 * arcs and thumb are placed in a rectangle ten pixels in, and the outline ring is drawn last. The
 * disc colour comes from the subclass through getBaseColourText, while the arc and thumb colours
 * come from the slider, defaulting to those set in the constructor. Layout is delegated to the V2
 * look instead of the V4 base.
 */
#include "KnobLookAndFeel.h"

#include <algorithm>
#include <cmath>

KnobLookAndFeel::KnobLookAndFeel()
{
    setColour(juce::Slider::thumbColourId, juce::Colour(0xFFFFFFFFu));
    setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(0x00FFFFFFu));
    setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0x00FFFFFFu));
}

void KnobLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);

    // The disc.
    g.setColour(juce::Colour::fromString(getBaseColourText()));
    g.fillEllipse(fx + 1.0f, fy + 1.0f, fw - 2.0f, fh - 2.0f);

    const auto outline = slider.findColour(juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour(juce::Slider::rotarySliderFillColourId);

    // The max calls keep the size non-negative for knobs smaller than 20 pixels.
    const juce::Rectangle<float> bounds(fx + 10.0f, fy + 10.0f, std::max(fw - 20.0f, 0.0f),
                                        std::max(fh - 20.0f, 0.0f));
    const auto centre = bounds.getCentre();
    // A 62-pixel knob gives 42-pixel bounds, so radius is about 19.09, lineW is min(9.55, 8) = 8,
    // and arcRadius is about 16.69, which keeps the stroke inside the bounds.
    const auto radius = std::min(bounds.getWidth(), bounds.getHeight()) / 2.2f;
    const auto lineW = std::min(radius * 0.5f, 8.0f);
    const auto arcRadius = radius - lineW * 0.3f;
    const auto toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke(lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The track arc, then the value arc (only on an enabled knob).
    juce::Path track;
    track.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle,
                        true);
    g.setColour(outline);
    g.strokePath(track, stroke);

    if (slider.isEnabled())
    {
        juce::Path value;
        value.addCentredArc(centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        g.setColour(fill);
        g.strokePath(value, stroke);
    }

    // The thumb on the arc circle at the value's angle.
    const auto thumbW = lineW * 1.4f;
    const juce::Point<float> thumb(
        centre.x + arcRadius * std::cos(toAngle - juce::MathConstants<float>::halfPi),
        centre.y + arcRadius * std::sin(toAngle - juce::MathConstants<float>::halfPi));
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillEllipse(juce::Rectangle<float>(thumbW, thumbW).withCentre(thumb));

    // The ring around the disc.
    g.setColour(juce::Colour(0xFFFFFFFFu));
    g.drawEllipse(fx + 1.0f, fy + 1.0f, fw - 2.0f, fh - 2.0f, 1.0f);
}

juce::Slider::SliderLayout KnobLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    return juce::LookAndFeel_V2::getSliderLayout(slider);
}
