#pragma once

#include <juce_core/juce_core.h>

// One step of the demo: writes its files into the output directory and
// prints what it did. Answers false when it failed.
using DemoStep = bool (*)(const juce::File& outputDirectory);

// Renders a stereo 48 kHz test signal (sines at 60, 250, 500 and 1000 Hz)
// through the processor at several settings, writes the WAV files and prints
// the measured attenuation per band and setting.
bool renderAudioDemo(const juce::File& outputDirectory);

// Renders the editor's face at its real size (700 x 400) with one setting of
// the four parameters and writes it as editor.png.
bool renderEditorDemo(const juce::File& outputDirectory);
