/*
 * Answers text queries about a node from one string, produced by textOf() for editors and labels
 * alike. call() fetches that string and its length first, then picks a branch by method name;
 * offsets count characters of that string. Word and line lookups go through unitAt(), which
 * borrows JUCE's boundary search by wrapping the string in a small read-only adapter. Caret and
 * selection need a real text interface, so labels get zero or a refusal there. No state is kept
 * between calls, and call() and property() dereference the node's handler, so they are meant for
 * nodes that serves() accepts.
 */
#include "AtspiTextInterface.h"

#include "a11y/AtspiComponentInterface.h"

#include <juce_gui_basics/native/accessibility/juce_AccessibilityTextHelpers.h>

namespace VELMOR
{
namespace
{

using Helpers = juce::AccessibilityTextHelpers;

/** A label's text seen through JUCE's text interface, for its text helpers. */
class ReadOnlyText final : public juce::AccessibilityTextInterface
{
public:
    explicit ReadOnlyText (juce::String textToRead)
        : text (std::move (textToRead))
    {
    }

    bool isDisplayingProtectedText() const override { return false; }
    bool isReadOnly() const override { return true; }
    int getTotalNumCharacters() const override { return text.length(); }
    juce::Range<int> getSelection() const override { return {}; }
    void setSelection (juce::Range<int>) override {}
    int getTextInsertionOffset() const override { return 0; }
    juce::String getText (juce::Range<int> range) const override
    {
        return text.substring (range.getStart(), range.getEnd());
    }
    void setText (const juce::String&) override {}
    juce::RectangleList<int> getTextBounds (juce::Range<int>) const override { return {}; }
    int getOffsetAtPoint (juce::Point<int>) const override { return -1; }

private:
    juce::String text;
};

// The temporary behind toRawUTF8() lives until the end of the statement, by which time
// g_variant_new has copied the string.
GVariant* spanReply (const juce::String& text, juce::Range<int> span)
{
    return g_variant_new ("(sii)", text.substring (span.getStart(), span.getEnd()).toRawUTF8(), span.getStart(),
                          span.getEnd());
}

/** Where characters of a handler's text are: its text interface's bounds,
    or the whole component for a label.
*/
juce::Rectangle<int> rangeExtents (const juce::AccessibilityHandler& handler, juce::Range<int> range, guint32 type)
{
    const auto whole = AtspiComponentInterface::extentsOf (handler, type);

    if (auto* text = handler.getTextInterface())
    {
        const auto bounds = text->getTextBounds (range).getBounds();

        if (! bounds.isEmpty())
        {
            const auto screen = AtspiComponentInterface::extentsOf (handler, AtspiComponentInterface::screen);
            const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (bounds);
            // The gap between the two origins carries a screen position into the requested
            // coordinates: with the component at (300, 200) on the screen and (20, 10) in the
            // requested type, text at (310, 205) becomes (30, 15).
            return physical + (whole.getPosition() - screen.getPosition());
        }
    }

    return whole;
}

} // namespace

bool AtspiTextInterface::hasText (const juce::AccessibilityHandler& handler)
{
    if (handler.getTextInterface() != nullptr)
        return true;

    const auto role = handler.getRole();
    return role == juce::AccessibilityRole::label || role == juce::AccessibilityRole::staticText;
}

juce::String AtspiTextInterface::textOf (const juce::AccessibilityHandler& handler)
{
    // A protected field yields one masking character for each real one, so offsets and counts stay
    // right while the content stays hidden.
    if (auto* text = handler.getTextInterface())
        return text->isDisplayingProtectedText()
                   ? juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x80\xa2"),
                                                   text->getTotalNumCharacters())
                   : text->getText ({ 0, text->getTotalNumCharacters() });

    // The value wins over the title even when it is an empty string.
    if (auto* value = handler.getValueInterface())
        return value->getCurrentValueAsString();

    return handler.getTitle();
}

juce::Range<int> AtspiTextInterface::unitAt (const juce::String& text, int offset, guint32 boundaryType)
{
    const int length = text.length();
    // An offset past either end is pulled in: with 5 characters, 9 becomes 5, and the character
    // unit there is the empty span [5, 5).
    offset = juce::jlimit (0, length, offset);

    if (boundaryType == 0)
        return offset < length ? juce::Range<int> (offset, offset + 1) : juce::Range<int> (offset, offset);

    const ReadOnlyText source (text);
    // Types 3 and 4 take the whole text as their unit, and anything from 5 up is a line.
    const auto boundary = boundaryType <= 2   ? Helpers::BoundaryType::word
                          : boundaryType <= 4 ? Helpers::BoundaryType::document
                                              : Helpers::BoundaryType::line;
    // The backward search leaves out the boundary it starts from, so it starts one past the
    // offset; otherwise a unit beginning exactly at the offset would be missed and an earlier
    // start returned.
    const auto start =
        Helpers::findTextBoundary (source, offset + 1, boundary, Helpers::Direction::backwards,
                                   Helpers::IncludeThisBoundary::no, Helpers::IncludeWhitespaceAfterWords::yes);
    const auto end =
        Helpers::findTextBoundary (source, offset, boundary, Helpers::Direction::forwards,
                                   Helpers::IncludeThisBoundary::no, Helpers::IncludeWhitespaceAfterWords::yes);
    // Taking the smaller start and the larger end keeps the offset within the span's bounds, and
    // the limits keep the span inside the text.
    return { juce::jlimit (0, length, juce::jmin (start, offset)), juce::jlimit (0, length, juce::jmax (end, offset)) };
}

bool AtspiTextInterface::serves (const AtspiNode& node) const
{
    return ! node.isApplication() && hasText (*node.handler);
}

GVariant* AtspiTextInterface::call (const AtspiNode& node, const std::string& method, GVariant* parameters)
{
    auto& handler = *node.handler;
    auto* editor = handler.getTextInterface();
    const auto text = textOf (handler);
    const int length = text.length();

    if (method == "GetText")
    {
        gint32 start = 0, end = 0;
        g_variant_get (parameters, "(ii)", &start, &end);
        start = juce::jlimit (0, length, start);
        // A negative end means the end of the text: with 10 characters, (3, -1) gives [3, 10). An
        // end before the start gives an empty string, as (7, 2) does.
        end = end < 0 ? length : juce::jlimit (start, length, end);
        return g_variant_new ("(s)", text.substring (start, end).toRawUTF8());
    }

    if (method == "GetTextAtOffset" || method == "GetTextBeforeOffset" || method == "GetTextAfterOffset")
    {
        gint32 offset = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iu)", &offset, &type);
        auto span = unitAt (text, offset, type);

        // The neighbour is found by stepping just outside the unit at the offset: for characters
        // at offset 3, that unit is [3, 4), the one before is [2, 3) and the one after is [4, 5).
        // At the ends of the text the reply is an empty span, [0, 0) or [length, length).
        if (method == "GetTextBeforeOffset")
            span = span.getStart() > 0 ? unitAt (text, span.getStart() - 1, type) : juce::Range<int>();
        else if (method == "GetTextAfterOffset")
            span = span.getEnd() < length ? unitAt (text, span.getEnd(), type) : juce::Range<int> (length, length);

        return spanReply (text, span);
    }

    if (method == "GetStringAtOffset")
    {
        gint32 offset = 0;
        guint32 granularity = 0;
        g_variant_get (parameters, "(iu)", &offset, &granularity);
        // Granularities: 0 character, 1 word, 2 sentence, 3 line, 4 paragraph.
        const guint32 boundaryOf[]{ 0, 1, 3, 5, 5 };
        // Limiting to 4 keeps the index inside the table, so larger granularities are read as
        // paragraph, which shares the line type.
        return spanReply (text, unitAt (text, offset, boundaryOf[juce::jmin (granularity, 4u)]));
    }

    if (method == "GetCharacterAtOffset")
    {
        gint32 offset = 0;
        g_variant_get (parameters, "(i)", &offset);
        // Replies with the character's code point, or 0 outside the text.
        return g_variant_new ("(i)", offset >= 0 && offset < length ? (gint32) text[offset] : 0);
    }

    if (method == "GetNSelections")
        return g_variant_new ("(i)", editor != nullptr && ! editor->getSelection().isEmpty() ? 1 : 0);

    if (method == "GetSelection")
    {
        const auto selection = editor != nullptr ? editor->getSelection() : juce::Range<int>();
        return g_variant_new ("(ii)", selection.getStart(), selection.getEnd());
    }

    if (method == "AddSelection" || method == "SetSelection")
    {
        gint32 start = 0, end = 0, index = 0;

        if (method == "AddSelection")
            g_variant_get (parameters, "(ii)", &start, &end);
        else
            g_variant_get (parameters, "(iii)", &index, &start, &end);

        // Only one selection is supported, so an index other than 0 is refused; AddSelection
        // leaves the index at 0 and replaces what was selected.
        if (editor == nullptr || index != 0)
            return g_variant_new ("(b)", FALSE);

        editor->setSelection (juce::Range<int> (juce::jlimit (0, length, start), juce::jlimit (0, length, end)));
        return g_variant_new ("(b)", TRUE);
    }

    if (method == "RemoveSelection")
    {
        // Collapses the selection onto the caret, which leaves the text itself alone.
        if (editor != nullptr)
            editor->setSelection ({ editor->getTextInsertionOffset(), editor->getTextInsertionOffset() });
        return g_variant_new ("(b)", (gboolean) (editor != nullptr));
    }

    if (method == "SetCaretOffset")
    {
        gint32 offset = 0;
        g_variant_get (parameters, "(i)", &offset);

        if (editor == nullptr)
            return g_variant_new ("(b)", FALSE);

        const auto caret = juce::jlimit (0, length, offset);
        editor->setSelection ({ caret, caret });
        return g_variant_new ("(b)", TRUE);
    }

    // One run covers the whole text with no attributes. The @ in the format takes a ready-made
    // GVariant, whose floating reference the new tuple takes over.
    if (method == "GetAttributes" || method == "GetAttributeRun")
        return g_variant_new ("(@a{ss}ii)", g_variant_new_array (G_VARIANT_TYPE ("{ss}"), nullptr, 0), 0, length);

    if (method == "GetAttributeValue")
        return g_variant_new ("(s)", "");

    if (method == "GetDefaultAttributes" || method == "GetDefaultAttributeSet")
        return g_variant_new ("(@a{ss})", g_variant_new_array (G_VARIANT_TYPE ("{ss}"), nullptr, 0));

    if (method == "GetCharacterExtents")
    {
        gint32 offset = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iu)", &offset, &type);
        const auto r = rangeExtents (handler, { offset, offset + 1 }, type);
        return g_variant_new ("(iiii)", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (method == "GetRangeExtents")
    {
        gint32 start = 0, end = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iiu)", &start, &end, &type);
        // An end before the start is raised to it, so the range never has a negative length.
        const auto r = rangeExtents (handler, { start, juce::jmax (start, end) }, type);
        return g_variant_new ("(iiii)", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (method == "GetOffsetAtPoint")
    {
        gint32 x = 0, y = 0;
        guint32 type = 0;
        g_variant_get (parameters, "(iiu)", &x, &y, &type);
        const auto point = AtspiComponentInterface::logicalScreenPoint (handler, { x, y }, type);
        // Labels answer -1, since only a text interface can map a point to an offset.
        return g_variant_new ("(i)", editor != nullptr ? editor->getOffsetAtPoint (point) : -1);
    }

    if (method == "GetBoundedRanges")
        return g_variant_new ("(@a(iisv))", g_variant_new_array (G_VARIANT_TYPE ("(iisv)"), nullptr, 0));

    if (method == "ScrollSubstringTo" || method == "ScrollSubstringToPoint")
        return g_variant_new ("(b)", FALSE);

    return nullptr;
}

GVariant* AtspiTextInterface::property (const AtspiNode& node, const std::string& property)
{
    // Counted on the same string that GetText cuts from, so the two agree.
    if (property == "CharacterCount")
        return g_variant_new_int32 (textOf (*node.handler).length());

    if (property == "CaretOffset")
    {
        auto* editor = node.handler->getTextInterface();
        return g_variant_new_int32 (editor != nullptr ? editor->getTextInsertionOffset() : 0);
    }

    return nullptr;
}

} // namespace VELMOR
