/*
 * Builds a synthetic mouse event from the main mouse source at the component's centre. It has no
 * modifiers, default pressure and tilt, and zero clicks, and the component is both its target and
 * origin.
 */
#include "editor/PointerEvent.h"

juce::MouseEvent pointerEventAtCentreOf(juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 0, false);
}
