#pragma once

#include "calculator/CalculatorCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace VELMOR
{

/** Which calculator command a key of the keyboard types on the calculator
    face: digits and the point (the keypad's too, its separator on every
    layout), the operators, "=" and Return, Escape (clear), BackSpace and
    Delete, F9 (change sign), and the main keyboard's comma where the user's
    locale writes decimal commas.
*/
class CalculatorKeyMap final
{
public:
    /** The command of a key, or nothing when the key types none. */
    static std::optional<CalculatorCommand> commandFor (const juce::KeyPress& key, bool decimalComma);
};

} // namespace VELMOR
