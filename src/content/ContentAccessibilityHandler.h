#pragma once

#include "content/ContentMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VELMOR
{

/** What assistive technology sees of the content itself: a group named by the
    face shown, which can be pressed (pressing a ghost opens it, as a task
    bar's activation of the window would).
*/
class ContentAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    /** The handler of the content; press runs when a screen reader presses it. */
    ContentAccessibilityHandler (juce::Component& content, std::function<void()> press);

    /** The accessible name of a face: "Calculator", "Settings", "Colour
        palette" or "Ghost" (also while it shrinks or grows).
    */
    static juce::String faceTitle (ContentMode face);

    /** Publishes the key that presses a control, as a GTK accelerator
        ("<Control>p"), where the accessibility tree reads it.
    */
    static void publishShortcut (juce::Component& control, const juce::String& accelerator);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentAccessibilityHandler)
};

} // namespace VELMOR
