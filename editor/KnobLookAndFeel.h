#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rotary knob drawing shared by the editor's two knob looks: a filled disc in
// the look's base colour, track and value arcs in the knob's arc colours, a
// thumb dot on the arc circle at the value's angle and a thin white ring.
// The arc colours are transparent by default, so only the disc, the dot and
// the ring show unless a knob sets arc colours of its own.

// Draws one rotary knob; baseColourText is the disc colour as eight hex
// digits (alpha, red, green, blue).
void drawKnob(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
              float rotaryEndAngle, juce::Slider& slider, const char* baseColourText);

// Sets the thumb and arc colours that both looks use.
void setKnobColours(juce::LookAndFeel& lookAndFeel);

// The look of the mix knob: an opaque black disc.
class BlackKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr const char* baseColourText = "FF000000";

    BlackKnobLookAndFeel();

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
};

// The look of the three Clean knobs: an opaque yellow disc (220, 162, 0).
class YellowKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr const char* baseColourText = "FFDCA200";

    YellowKnobLookAndFeel();

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
};
