#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** A small header button that draws a rounded tile and a line icon, no text.
    Its colours are the standard `juce::TextButton` colour ids.
*/
class HeaderIconButton final : public juce::Button
{
public:
    /** Icon kinds: 0 pin, 2 gear (also any unknown kind), 3 cross. */
    HeaderIconButton (const juce::String& name, int iconKind);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** A button whose clicks toggle it (the pin) is a toggle button to
        assistive technology, checked while on; the others are push buttons.
        Either is named by its title.
    */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const int iconKind;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderIconButton)
};

} // namespace VELMOR
