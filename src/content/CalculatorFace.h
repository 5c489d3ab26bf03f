#pragma once

#include "content/ContentTheme.h"
#include "content/DisplayLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace VELMOR
{

/** The calculator face's controls: the display, the hint, the twenty keys
    (five rows of four) and the "Previous Display" toggle, their places and
    colours. What the keys do is the content's; the face reports clicks.
*/
class CalculatorFace final
{
public:
    static constexpr size_t keyCount = 20;

    /** Makes the controls and adds them to the content. */
    explicit CalculatorFace (juce::Component& content);

    /** Labels key `index`: its text (also its tooltip), what a screen reader
        says for it and the key that types it (a GTK accelerator name).
    */
    void labelKey (size_t index, const juce::String& text, const juce::String& spokenName,
                   const juce::String& shortcut);

    void setVisible (bool visible);
    void layout (int width);
    void applyTheme (const ContentTheme& theme);

    /** Adds the keys (row by row) and the toggle to the face's Tab order. */
    void appendFocusOrder (std::vector<juce::Component*>& order);

    /** Paints the display's rounded panel, under the display's text. */
    void paintDisplayPanel (juce::Graphics& g, const ContentTheme& theme) const;

    /** Shows a text on the display, in a smaller font the longer it is. */
    void showDisplay (const juce::String& text);

    /** The display's box in the content's coordinates. */
    juce::Rectangle<int> displayBounds() const { return displayLabel.getBounds(); }

    /** The display, for a menu to point at. */
    juce::Component& display() noexcept { return displayLabel; }

    bool keepsPreviousDisplay() const { return previousDisplayToggle.getToggleState(); }
    void setKeepsPreviousDisplay (bool keep);

    std::function<void (size_t index)> onKeyClicked;
    std::function<void()> onPreviousDisplayClicked;

private:
    friend struct VELMORContentAccess;

    /** Every control of the face, in the order they are the content's children. */
    std::vector<juce::Component*> controls();

    DisplayLabel displayLabel;
    juce::Label hintLabel;
    std::array<juce::TextButton, keyCount> keys;
    juce::ToggleButton previousDisplayToggle{ "Previous Display" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalculatorFace)
};

} // namespace VELMOR
