#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** The calculator's display: a label that assistive technology reads as a
    read-only text, as desktop calculators present their displays, so that a
    screen reader reads a new digit or result as the text changes while the
    keypad around it has the focus.
*/
class DisplayLabel final : public juce::Label
{
public:
    DisplayLabel() = default;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayLabel)
};

} // namespace VELMOR
