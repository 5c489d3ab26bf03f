#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR::test
{

/** A mouse event at a point of a component, as the component would receive
    it from the main mouse source.
*/
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> localPosition,
                               juce::ModifierKeys modifiers = {});

} // namespace VELMOR::test
