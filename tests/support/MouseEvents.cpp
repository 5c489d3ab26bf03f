/*
 * Builds a synthetic mouse event that tests can hand straight to a component's mouse callbacks,
 * with no real input behind it.
 */
#include "MouseEvents.h"

namespace VELMOR::test
{

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> localPosition, juce::ModifierKeys modifiers)
{
    const auto position = localPosition.toFloat();
    const auto now = juce::Time::getCurrentTime();

    // The mouse-down position and time equal the event's own, so it reads as one click that has
    // not been dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

} // namespace VELMOR::test
