#pragma once

#include <juce_core/juce_core.h>

// The demo's audio: a stereo 48 kHz test signal (sines at 60, 250, 500 and
// 1000 Hz), the settings it is rendered at, and the attenuation of each tone
// measured on the rendered files. Rendering itself is corvale-host's.

// Writes the test signal as input.wav (24-bit PCM) into the directory.
// Answers false, after printing why, when it cannot.
bool writeTestSignal(const juce::File& outputDirectory);

// Prints one line per setting: the file name to render to (without ".wav")
// and the parameter settings as id=value, separated by spaces.
void printSettings();

// Reads input.wav and each setting's rendered file from the directory and
// prints the attenuation of each tone per setting. Answers false, after
// printing why, when a file is missing or not the test signal's length.
bool measureRenderedFiles(const juce::File& outputDirectory);
