/*
 * Gives the display an accessibility handler in the editable-text role and a text interface that
 * asks the label for its text on each call, so a reader gets the current text without any copy to
 * keep in step.
 */
#include "DisplayLabel.h"

namespace VELMOR
{
namespace
{

/** The label's text, read-only, with the label's box as the place of every
    character.
*/
class DisplayText final : public juce::AccessibilityTextInterface
{
public:
    // The label must outlive this object, as only a reference is kept; the handler that owns it
    // belongs to that same label.
    explicit DisplayText (juce::Label& labelToRead)
        : label (labelToRead)
    {
    }

    bool isDisplayingProtectedText() const override { return false; }
    bool isReadOnly() const override { return true; }
    int getTotalNumCharacters() const override { return label.getText().length(); }
    juce::Range<int> getSelection() const override { return {}; }
    void setSelection (juce::Range<int>) override {}
    int getTextInsertionOffset() const override { return 0; }

    juce::String getText (juce::Range<int> range) const override
    {
        // substring clips the range to the text: with "123", a range of 1 to 10 gives "23", and an
        // empty range gives an empty text.
        return label.getText().substring (range.getStart(), range.getEnd());
    }

    void setText (const juce::String&) override {}

    juce::RectangleList<int> getTextBounds (juce::Range<int>) const override
    {
        return juce::RectangleList<int> (label.getScreenBounds());
    }

    int getOffsetAtPoint (juce::Point<int>) const override { return 0; }

private:
    juce::Label& label;
};

} // namespace

std::unique_ptr<juce::AccessibilityHandler> DisplayLabel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::editableText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{ std::make_unique<DisplayText> (*this) });
}

} // namespace VELMOR
