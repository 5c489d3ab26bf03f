#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The arithmetic of the calculator face: four operations with immediate
    execution (each operator first applies the pending one, left to right),
    repeated equals and a single error state shown as "Error".

    The engine is a plain record: the keypad dispatcher reads and writes its
    fields directly for digit entry and the other keys, and calls the
    operations below for operators and results. The display text is the
    source of the number being entered.
*/
class CalculatorEngine
{
public:
    /** The four operations; the values are fixed because the keypad's command
        table maps onto them.
    */
    enum class Operation : int
    {
        none = 0,
        add = 1,
        subtract = 2,
        multiply = 3,
        divide = 4
    };

    juce::String display{ "0" };               ///< the text on the display
    double accumulator = 0.0;                  ///< the left operand, or the last result
    double lastOperand = 0.0;                  ///< right operand of the last evaluation
    Operation pending = Operation::none;       ///< operator waiting for its right operand
    Operation lastOperation = Operation::none; ///< operator of the last evaluation
    bool startNewEntry = true;                 ///< the next digit starts a new number
    bool justEvaluated = false;                ///< the last key was equals
    bool error = false;                        ///< the display shows "Error"

    /** One arithmetic step: writes lhs (operation) rhs to result and returns
        true. A division by zero (of either sign) or a result that is not
        finite enters the error state and returns false; a division by zero
        leaves result untouched. On success no field changes.
    */
    bool apply (double lhs, Operation operation, double rhs, double& result);

    /** An operator key. Replaces a pending operator when no digit was typed
        since it; otherwise evaluates the pending operation with the display's
        value (showing the result) or takes the display's value as the left
        operand, and makes the new operator pending. Returns false only when
        the evaluation failed and the error state was entered.
    */
    bool chooseOperation (Operation operation);

    /** Enters the error state: the display shows "Error", the next digit
        starts a new number, and no operation is pending or repeatable. The
        accumulator and the last operand keep their values.
    */
    void enterErrorState();

    /** The value of the display text, read as valueOf() reads it. */
    double displayValue() const;

    /** Reads a leading decimal number (optional sign and exponent) from a text;
        text that does not start with a number reads 0.
    */
    static double valueOf (const juce::String& text);

    /** The display text for a value: fixed notation with at most 14 decimals
        and no trailing zeros, or scientific notation (ten digits after the
        point at most, trimmed) for non-zero magnitudes from 1e15 up or below
        1e-9 and for fixed texts longer than 18 characters. Minus zero shows
        as "0".
    */
    static juce::String formatNumber (double value);
};

} // namespace VELMOR
