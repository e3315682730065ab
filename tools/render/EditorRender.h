#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <utility>

class TWCorvaleAudioProcessor;

// Renders the processor's editor off screen, as the user would see it, at the
// given scale (1 is the window's own 700 x 400). Each (parameter id, plain
// value) pair is set first; with a knob index (0 to 3) that knob is shown
// hovered, its value label up. Message thread only; needs the framework's
// GUI support running.
juce::Image renderEditor(TWCorvaleAudioProcessor& processor, float scale,
                         std::initializer_list<std::pair<const char*, float>> values = {},
                         int hoveredKnob = -1);

// Writes an image as PNG, replacing the file. False when it cannot.
bool writePng(const juce::Image& image, const juce::File& file);
