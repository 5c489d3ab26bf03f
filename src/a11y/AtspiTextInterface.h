#pragma once

#include "a11y/AtspiInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** org.a11y.atspi.Text: the text of an editor (its text interface) or of a
    label (its value or title, read-only): characters, words and lines at an
    offset, the caret and selection, and where characters are on the screen.
*/
class AtspiTextInterface final : public AtspiInterface
{
public:
    const char* name() const override { return "org.a11y.atspi.Text"; }
    bool serves (const AtspiNode& node) const override;
    GVariant* call (const AtspiNode& node, const std::string& method, GVariant* parameters) override;
    GVariant* property (const AtspiNode& node, const std::string& property) override;

    /** Whether a handler has text to read: an editor, or a label. */
    static bool hasText (const juce::AccessibilityHandler& handler);

    /** The whole text a handler shows. */
    static juce::String textOf (const juce::AccessibilityHandler& handler);

    /** The span [start, end) of the text unit of an AT-SPI boundary type
        (0 character, 1-2 word, 3-4 sentence, 5-6 line) around an offset.
    */
    static juce::Range<int> unitAt (const juce::String& text, int offset, guint32 boundaryType);
};

} // namespace VELMOR
