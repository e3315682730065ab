#pragma once

#include "editor/PointerEvent.h"
#include "editor/TWCorvaleAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs the framework's message loop on this (the message) thread until the
// condition holds or the time is up; answers the condition.
bool runMessageLoopUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 3000);

// Runs the message loop for a while, handling whatever arrives.
void runMessageLoopFor(int milliseconds);

// The editor's children in their initial z-order: slot i holds knob, label
// and hover area at 3i, 3i + 1 and 3i + 2.
struct EditorParts
{
    using Editor = TWCorvaleAudioProcessorEditor;

    explicit EditorParts(Editor& editor);

    Editor::HoverableSlider* knob[4];
    Editor::HoverableLabel* label[4];
    Editor::LabelHoverArea* area[4];
};

// Has the framework's Xlib read into its own queue every event the X server
// has sent it so far, without handling any, as a framework call that waits
// for the server does.
void readFrameworkEventsAhead();
