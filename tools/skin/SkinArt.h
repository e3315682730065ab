#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's face: the background artwork behind the knobs and value
// labels, drawn at any scale (2 gives the committed 1400 x 800 skin).
struct SkinFonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

juce::Image paintSkin(const SkinFonts& fonts, int scale);
