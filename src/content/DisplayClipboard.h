#pragma once

#include "calculator/CalculatorCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace VELMOR
{

/** The calculator display and the clipboard: the display's text copied as
    shown, a number from the clipboard entered as if typed, and the display's
    menu that offers both.
*/
class DisplayClipboard final
{
public:
    /** How a pasted number is entered. */
    struct Entry
    {
        /** The keys that type it: its digits and point, then "±" for a
            negative number.
        */
        std::vector<CalculatorCommand> keys;

        /** A number too large or too small to type: its text as a result
            shows it, to show once the keys (a single "0") have begun a new
            entry. Empty otherwise.
        */
        juce::String shownAsResult;
    };

    /** Puts a text on the clipboard. */
    static void copy (const juce::String& display);

    /** The number on the clipboard; nothing when the clipboard holds no one
        number (or one too large to show).
    */
    static std::optional<Entry> entryFromClipboard();

    /** The entry for a pasted text; nothing when it is no one number. */
    static std::optional<Entry> entryFor (const juce::String& pasted);

    /** Opens the display's menu ("Copy", greyed out when there is nothing to
        copy, and "Paste") at the display; the chosen item runs later, and
        only while the display still exists.
    */
    static void showMenu (juce::Component& display, bool canCopy, std::function<void()> copy,
                          std::function<void()> paste);
};

} // namespace VELMOR
