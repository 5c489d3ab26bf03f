/*
 * Moves numbers between the calculator's display and the system clipboard. Pasted text is parsed,
 * brought into the calculator's notation and turned into an Entry, a list of key commands that
 * types the number. Text that cannot be used gives no entry, so the caller can leave its state
 * alone.
 */
#include "DisplayClipboard.h"

#include "calculator/CalculatorEngine.h"
#include "calculator/PastedNumber.h"

namespace VELMOR
{

void DisplayClipboard::copy (const juce::String& display)
{
    juce::SystemClipboard::copyTextToClipboard (display);
}

std::optional<DisplayClipboard::Entry> DisplayClipboard::entryFromClipboard()
{
    return entryFor (juce::SystemClipboard::getTextFromClipboard());
}

std::optional<DisplayClipboard::Entry> DisplayClipboard::entryFor (const juce::String& pasted)
{
    using Kind = CalculatorCommand::Kind;
    const auto number = PastedNumber::parse (pasted);

    if (! number.has_value())
        return std::nullopt;

    auto text = number->plainText();

    if (number->hasExponent)
    {
        // A written exponent cannot be typed key by key, so the number is evaluated and formatted
        // afresh; a value that is not finite is refused.
        const auto value = CalculatorEngine::valueOf (text);

        if (! std::isfinite (value))
            return std::nullopt;

        text = CalculatorEngine::formatNumber (value == 0.0 ? 0.0 : value); // never "-0"
    }

    Entry entry;

    if (text.containsAnyOf ("eE"))
    {
        // Too large or too small to type: shown as a result is, and used as
        // the current entry.
        entry.keys.push_back ({ Kind::digit, 0 });
        entry.shownAsResult = text;
        return entry;
    }

    // The sign is left out of the digits and becomes a negate at the end: "-12.5" gives 1, 2,
    // point, 5, negate.
    for (const auto c : text.trimCharactersAtStart ("-"))
        entry.keys.push_back (c == '.' ? CalculatorCommand{ Kind::decimalPoint, 0 }
                                       : CalculatorCommand{ Kind::digit, static_cast<int> (c - '0') });

    if (text.startsWithChar ('-'))
        entry.keys.push_back ({ Kind::negate, 0 });

    return entry;
}

void DisplayClipboard::showMenu (juce::Component& display, bool canCopy, std::function<void()> copy,
                                 std::function<void()> paste)
{
    // The menu is asynchronous, so the display may be deleted before an item is chosen; the action
    // is then dropped. This guards the display only, so whatever else the actions capture must
    // live as long.
    const auto whileShown = [safe = juce::Component::SafePointer<juce::Component> (&display)] (std::function<void()> f)
    {
        return [safe, f = std::move (f)]
        {
            if (safe != nullptr)
                f();
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("Copy", canCopy, false, whileShown (std::move (copy)));
    menu.addItem ("Paste", whileShown (std::move (paste)));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&display));
}

} // namespace VELMOR
