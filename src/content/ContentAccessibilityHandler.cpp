/*
 * Presents the content to screen readers as one pressable group, and supplies face names and
 * shortcut texts. A shortcut is stored as a property on the control itself, for the accessibility
 * side to look up by name.
 */
#include "ContentAccessibilityHandler.h"

namespace VELMOR
{

ContentAccessibilityHandler::ContentAccessibilityHandler (juce::Component& content, std::function<void()> press)
    : juce::AccessibilityHandler (
          content, juce::AccessibilityRole::group,
          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)))
{
}

juce::String ContentAccessibilityHandler::faceTitle (ContentMode face)
{
    switch (face)
    {
        case ContentMode::application:
            return "Calculator";
        case ContentMode::settings:
            return "Settings";
        case ContentMode::palette:
            return "Colour palette";
        // A ghost and a face in transition share the name returned after the switch.
        case ContentMode::transition:
        case ContentMode::ghost:
            break;
    }

    return "Ghost";
}

void ContentAccessibilityHandler::publishShortcut (juce::Component& control, const juce::String& accelerator)
{
    // Static, so the name is interned once; a reader must use the same spelling.
    static const juce::Identifier keyboardShortcut{ "keyboardShortcut" };
    control.getProperties().set (keyboardShortcut, accelerator);
}

} // namespace VELMOR
