#pragma once

namespace VELMOR
{

/** What one keypad key or calculator keyboard key asks the calculator to do.
    The kinds' values are fixed: the keypad's command table stores them.
*/
struct CalculatorCommand
{
    enum class Kind : int
    {
        digit = 0,
        decimalPoint = 1,
        add = 2,
        subtract = 3,
        multiply = 4,
        divide = 5,
        percent = 6,
        negate = 7,
        equals = 8,
        clear = 9,
        backspace = 10
    };

    Kind kind = Kind::digit;
    int value = 0; ///< the digit 0 to 9 for Kind::digit; 0 otherwise
};

} // namespace VELMOR
