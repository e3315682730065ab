#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the editor's rotary knobs: a filled disc in the look's base colour,
// track and value arcs in the knob's arc colours, a thumb dot on the arc
// circle at the value's angle and a thin white ring around the disc. The
// arc colours are transparent here, so only the disc, the dot and the ring
// show unless a knob sets arc colours of its own.
class KnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KnobLookAndFeel();

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    // The disc colour as eight hex digits: alpha, red, green, blue.
    virtual const char* getBaseColourText() const = 0;
};

// The look of the mix knob: an opaque black disc.
class BlackKnobLookAndFeel : public KnobLookAndFeel
{
public:
    static constexpr const char* baseColourText = "FF000000";

private:
    const char* getBaseColourText() const override { return baseColourText; }
};

// The look of the three Clean knobs: an opaque yellow disc (220, 162, 0).
class YellowKnobLookAndFeel : public KnobLookAndFeel
{
public:
    static constexpr const char* baseColourText = "FFDCA200";

private:
    const char* getBaseColourText() const override { return baseColourText; }
};
