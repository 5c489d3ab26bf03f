/*
 * Turns a key press into a calculator command by a chain of tests in which the first match wins.
 * Keypad codes come before the typed character, since they name the key whatever text it produces,
 * and keys without a printable character come last. It keeps no state; the caller passes in
 * whether the comma is a decimal separator.
 */
#include "CalculatorKeyMap.h"

namespace VELMOR
{

std::optional<CalculatorCommand> CalculatorKeyMap::commandFor (const juce::KeyPress& key, bool decimalComma)
{
    using Kind = CalculatorCommand::Kind;

    const auto code = key.getKeyCode();
    const auto text = key.getTextCharacter();
    // The typed character is preferred, so a shifted digit key that types '*' multiplies instead
    // of entering its digit. The key code stands in only when there is no text and it lies in the
    // ASCII range.
    const juce::juce_wchar ch = text != 0 ? text : (code >= 1 && code <= 127 ? (juce::juce_wchar) code : 0);
    const auto command = [] (Kind kind, int value = 0) { return CalculatorCommand{ kind, value }; };

    // The subtraction relies on the ten keypad codes being consecutive: numberPad7 - numberPad0
    // gives 7.
    if (code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        return command (Kind::digit, code - juce::KeyPress::numberPad0);
    if (ch >= '0' && ch <= '9')
        return command (Kind::digit, (int) (ch - '0'));
    if (code == juce::KeyPress::numberPadAdd)
        return command (Kind::add);
    if (code == juce::KeyPress::numberPadSubtract)
        return command (Kind::subtract);
    if (code == juce::KeyPress::numberPadMultiply)
        return command (Kind::multiply);
    if (code == juce::KeyPress::numberPadDivide)
        return command (Kind::divide);
    // Both keypad keys mean the decimal point whatever decimalComma says, even if the key types a
    // comma.
    if (code == juce::KeyPress::numberPadSeparator || code == juce::KeyPress::numberPadDecimalPoint)
        return command (Kind::decimalPoint);
    if (code == juce::KeyPress::numberPadEquals)
        return command (Kind::equals);
    if (code == juce::KeyPress::numberPadDelete)
        return command (Kind::backspace);

    // The main keyboard's comma is the decimal separator where the user's
    // locale writes decimals with one.
    if (ch == ',' && decimalComma)
        return command (Kind::decimalPoint);

    switch (ch)
    {
        case '%':
            return command (Kind::percent);
        case '*':
            return command (Kind::multiply);
        case '+':
            return command (Kind::add);
        case '-':
            return command (Kind::subtract);
        case '.':
            return command (Kind::decimalPoint);
        case '/':
            return command (Kind::divide);
        case '=':
            return command (Kind::equals);
        // Not the end of the search: Return, Escape and the like still have to be tested by code
        // below. A comma without decimalComma also passes here and ends as no command.
        default:
            break;
    }

    // With a modifier held, F9 matches nothing further down and gives no command.
    if (code == juce::KeyPress::F9Key && ! key.getModifiers().isAnyModifierKeyDown())
        return command (Kind::negate);
    if (code == juce::KeyPress::returnKey)
        return command (Kind::equals);
    if (code == juce::KeyPress::escapeKey)
        return command (Kind::clear);
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        return command (Kind::backspace);

    return std::nullopt;
}

} // namespace VELMOR
