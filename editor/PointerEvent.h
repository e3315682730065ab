#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event of the main pointer at the centre of a component, for
// calling a component's mouse handlers directly (the handlers used this way
// read nothing but the component).
juce::MouseEvent pointerEventAtCentreOf(juce::Component& component);
