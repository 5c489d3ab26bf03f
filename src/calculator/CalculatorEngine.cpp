/*
 * Evaluates calculator steps and turns results into display text. An operator key reads its
 * operand back from the display, applies the pending operation to it and the accumulator, then
 * formats the result for display again. A failed step goes through enterErrorState, which drops
 * the pending operation, so callers must stop when apply returns false.
 */
#include "CalculatorEngine.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace VELMOR
{
namespace
{

/** Scientific notation with at most ten digits after the point: trailing
    zeros (and a bare point) of the mantissa removed and the exponent's
    leading zeros dropped, so 1.2500000000e+05 becomes 1.25e+5.
*/
juce::String scientificText (double value)
{
    std::ostringstream stream;
    // The classic locale keeps a point as separator and adds no grouping, whatever the global
    // locale.
    stream.imbue (std::locale::classic());
    stream << std::scientific;
    stream.precision (10);
    stream << value;

    const juce::String text (stream.str());
    const auto exponentStart = text.indexOfChar ('e');

    // Only infinities and NaN come out without an exponent.
    if (exponentStart < 0)
        return text;

    auto mantissa = text.substring (0, exponentStart);
    auto exponent = text.substring (exponentStart + 1);

    // The mantissa has a point with ten digits after it, so trimming zeros stops there at the
    // latest: 1.0000000000 becomes "1." and then "1".
    mantissa = mantissa.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // Index 0 is the exponent's sign. "+05" becomes "+5", while "-10" and "+100" stay as they are.
    while (exponent.length() >= 3 && exponent[1] == '0')
        exponent = exponent.substring (0, 1) + exponent.substring (2);

    return mantissa + "e" + exponent;
}

} // namespace

bool CalculatorEngine::apply (double lhs, Operation operation, double rhs, double& result)
{
    switch (operation)
    {
        case Operation::add:
            result = lhs + rhs;
            break;

        case Operation::subtract:
            result = lhs - rhs;
            break;

        case Operation::multiply:
            result = lhs * rhs;
            break;

        case Operation::divide:
            if (rhs == 0.0)
            {
                enterErrorState();
                return false;
            }

            result = lhs / rhs;
            break;

        case Operation::none:
            // Not passed by any caller; the right operand simply stands.
            result = rhs;
            break;
    }

    // Catches overflow, such as 1e308 times 10; result already holds the infinity by then.
    if (! std::isfinite (result))
    {
        enterErrorState();
        return false;
    }

    return true;
}

bool CalculatorEngine::chooseOperation (Operation operation)
{
    // After 5 + the entry has not begun, so pressing × only swaps the operator and 5 stays the
    // left operand.
    if (pending != Operation::none && startNewEntry)
    {
        pending = operation;
        return true;
    }

    const auto value = displayValue();

    if (pending != Operation::none)
    {
        double result = 0.0;

        if (! apply (accumulator, pending, value, result))
            return false;

        // For 2 + 3 ×, the accumulator goes from 2 to 5, the display shows "5" and × becomes
        // pending.
        accumulator = result;
        display = formatNumber (result == 0.0 ? 0.0 : result);
        error = false;
    }
    else
    {
        accumulator = value;
    }

    pending = operation;
    lastOperation = Operation::none;
    startNewEntry = true;
    justEvaluated = false;
    return true;
}

void CalculatorEngine::enterErrorState()
{
    display = "Error";
    error = true;
    startNewEntry = true;
    pending = Operation::none;
    lastOperation = Operation::none;
}

double CalculatorEngine::displayValue() const
{
    return valueOf (display);
}

double CalculatorEngine::valueOf (const juce::String& text)
{
    // readDoubleValue advances the pointer it is given, hence the local copy.
    auto characters = text.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (characters);
}

juce::String CalculatorEngine::formatNumber (double value)
{
    const auto magnitude = std::abs (value);

    if (value != 0.0 && (magnitude >= 1e15 || magnitude < 1e-9))
        return scientificText (value);

    // Fourteen decimals hide binary rounding: 0.1 + 0.2 prints as 0.30000000000000 and trims to
    // "0.3".
    auto text = juce::String (value, 14);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    if (text == "-0")
        text = "0";

    // The length includes sign and point. 10000 / 3 would take 19 characters, so it shows as
    // 3.3333333333e+3.
    if (text.length() > 18)
        return scientificText (value);

    return text;
}

} // namespace VELMOR
