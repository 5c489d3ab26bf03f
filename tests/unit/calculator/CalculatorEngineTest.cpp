/*
 * Checks the calculator's core at four levels: turning a double into display text, reading a
 * number back from text, computing a single operation, and chaining operators as the keypad does.
 * The engine keeps its state in public fields, so the tests write a starting state straight into
 * them, call the engine and compare the fields afterwards. The chaining tests alternate typeNumber
 * with chooseOperation, because startNewEntry is what separates a finished operand from a second
 * operator pressed in a row. Numbers are compared exactly, without a tolerance.
 */
#include "calculator/CalculatorEngine.h"

#include <gtest/gtest.h>

#include <limits>

namespace VELMOR
{
namespace
{

using Operation = CalculatorEngine::Operation;

// Compares field by field with EXPECT rather than ASSERT, so one run reports every field that
// differs. A field added to the engine's state has to be added here too, or the tests that claim
// an untouched state will not notice a change in it.
void expectSameState (const CalculatorEngine& actual, const CalculatorEngine& expected)
{
    EXPECT_EQ (actual.display, expected.display);
    EXPECT_EQ (actual.accumulator, expected.accumulator);
    EXPECT_EQ (actual.lastOperand, expected.lastOperand);
    EXPECT_EQ (actual.pending, expected.pending);
    EXPECT_EQ (actual.lastOperation, expected.lastOperation);
    EXPECT_EQ (actual.startNewEntry, expected.startNewEntry);
    EXPECT_EQ (actual.justEvaluated, expected.justEvaluated);
    EXPECT_EQ (actual.error, expected.error);
}

/** What the keypad leaves behind after a number has been typed. */
void typeNumber (CalculatorEngine& engine, const juce::String& text)
{
    engine.display = text;
    // With this flag cleared, the next operator evaluates the pending operation. Left set, the
    // operator would only replace the pending one and the typed number would not be used.
    engine.startNewEntry = false;
    engine.justEvaluated = false;
}

//==============================================================================
struct FormatCase
{
    double value;
    const char* expected;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase>
{
};

// Both sides are compared as juce::String, so a failure prints the texts and not pointer values.
TEST_P (FormatNumberTest, GivesTheDisplayText)
{
    EXPECT_EQ (CalculatorEngine::formatNumber (GetParam().value), juce::String (GetParam().expected));
}

// The length rule decides between the notations: 1000/3 with 14 decimals is 333.33333333333331,
// exactly 18 characters, and stays fixed. 10000/3 would need 19 and -1000/3 needs 19 with its
// sign, so both change to an exponent with at most ten decimals. 99999999999999.9 is also too long
// in fixed notation, and rounding it to ten decimals of mantissa carries over to 1e+14.
INSTANTIATE_TEST_SUITE_P (Boundaries, FormatNumberTest,
                          ::testing::Values (
                              // fixed notation, 14 decimals at most, trailing zeros and point removed
                              FormatCase{ 0.1 + 0.2, "0.3" }, FormatCase{ 1.0 / 3.0, "0.33333333333333" },
                              FormatCase{ 2.0 / 3.0, "0.66666666666667" }, FormatCase{ 7.0, "7" },
                              FormatCase{ -42.5, "-42.5" }, FormatCase{ 999999999999999.0, "999999999999999" },
                              // zero of either sign
                              FormatCase{ 0.0, "0" }, FormatCase{ -0.0, "0" },
                              // the 18-character rule, the minus sign counting
                              FormatCase{ 1000.0 / 3.0, "333.33333333333331" },
                              FormatCase{ 10000.0 / 3.0, "3.3333333333e+3" },
                              FormatCase{ -1000.0 / 3.0, "-3.3333333333e+2" }, FormatCase{ 99999999999999.9, "1e+14" },
                              // the magnitude limits
                              FormatCase{ 1e15, "1e+15" }, FormatCase{ -1e15, "-1e+15" },
                              FormatCase{ 1e-9, "0.000000001" }, FormatCase{ -1e-9, "-0.000000001" },
                              FormatCase{ 5e-10, "5e-10" },
                              // exponents keep their sign and drop only leading zeros
                              FormatCase{ 1.5e100, "1.5e+100" }, FormatCase{ 1.25e-300, "1.25e-300" },
                              FormatCase{ 123456789012345678.0, "1.2345678901e+17" },
                              FormatCase{ std::numeric_limits<double>::max(), "1.7976931349e+308" },
                              FormatCase{ std::numeric_limits<double>::denorm_min(), "4.9406564584e-324" }));

//==============================================================================
TEST (CalculatorEngineValueTest, ReadsTheLeadingNumberOfTheText)
{
    struct Case
    {
        const char* text;
        double expected;
    };

    // Text that does not start with a number reads as 0, which covers the engine's own "Error"
    // display, an empty text and a lone minus sign. Leading space is skipped and reading stops at
    // the first character that does not fit, so " 4 apples" is 4. The exponent form written by
    // formatNumber is read back, but only with the digits shown: 3.3333333333e+3 becomes
    // 3333.3333333.
    for (const auto& c :
         { Case{ "12.5", 12.5 }, Case{ "-7", -7.0 }, Case{ "0.", 0.0 }, Case{ "3.3333333333e+3", 3333.3333333 },
           Case{ "1e+15", 1e15 }, Case{ "Error", 0.0 }, Case{ "", 0.0 }, Case{ "-", 0.0 }, Case{ " 4 apples", 4.0 } })
    {
        EXPECT_EQ (CalculatorEngine::valueOf (c.text), c.expected) << c.text;
    }

    // displayValue takes its number from the display text, not from the accumulator, which is left
    // at its default here.
    CalculatorEngine engine;
    engine.display = "-0.25";
    EXPECT_EQ (engine.displayValue(), -0.25);
}

//==============================================================================
TEST (CalculatorEngineApplyTest, ComputesWithoutTouchingTheState)
{
    struct Case
    {
        double lhs;
        Operation operation;
        double rhs;
        double expected;
    };

    for (const auto& c : { Case{ 2.0, Operation::add, 3.0, 5.0 }, Case{ 2.0, Operation::subtract, 3.0, -1.0 },
                           Case{ 2.0, Operation::multiply, 3.0, 6.0 }, Case{ 3.0, Operation::divide, 2.0, 1.5 },
                           Case{ 0.0, Operation::divide, -4.0, -0.0 } })
    {
        // The fields are filled with values that none of the rows use as their result, so an
        // accidental write by apply would show up in the comparison with the copy.
        CalculatorEngine engine;
        engine.display = "3";
        engine.accumulator = 9.0;
        engine.lastOperand = 8.0;
        engine.pending = Operation::multiply;
        engine.startNewEntry = false;
        const auto before = engine;

        double result = 0.0;
        EXPECT_TRUE (engine.apply (c.lhs, c.operation, c.rhs, result));
        EXPECT_EQ (result, c.expected);
        expectSameState (engine, before);
    }
}

TEST (CalculatorEngineApplyTest, DivisionByZeroAndOverflowEnterTheErrorState)
{
    // The largest finite double: doubling it, adding it to itself or dividing it by 0.5 leaves the
    // finite range, and subtracting it from its own negative does so on the negative side.
    constexpr auto largest = std::numeric_limits<double>::max();

    struct Case
    {
        double lhs;
        Operation operation;
        double rhs;
        // False for the divisions by zero, where the caller's result must keep its old value. The
        // overflow rows are true and make no claim about what result holds afterwards.
        bool resultWritten;
    };

    for (const auto& c :
         { Case{ 5.0, Operation::divide, 0.0, false }, Case{ 5.0, Operation::divide, -0.0, false },
           Case{ 0.0, Operation::divide, 0.0, false }, Case{ largest, Operation::multiply, 2.0, true },
           Case{ largest, Operation::add, largest, true }, Case{ -largest, Operation::subtract, largest, true },
           Case{ largest, Operation::divide, 0.5, true } })
    {
        CalculatorEngine engine;
        engine.display = "5";
        engine.accumulator = 5.0;
        engine.lastOperand = 4.0;
        engine.pending = Operation::divide;
        engine.lastOperation = Operation::add;
        engine.startNewEntry = false;
        // Set to true so that the comparison proves the error state leaves this flag alone.
        engine.justEvaluated = true;

        // Starts from a copy, so the fields not changed below are expected to survive: accumulator
        // stays 5, lastOperand stays 4 and justEvaluated stays true. Both operations are dropped,
        // so nothing is left to continue after an error.
        auto expected = engine;
        expected.display = "Error";
        expected.error = true;
        expected.startNewEntry = true;
        expected.pending = Operation::none;
        expected.lastOperation = Operation::none;

        // A marker value that none of the divisions by zero could produce, so finding it again
        // shows that result was not written.
        double result = 123.0;
        EXPECT_FALSE (engine.apply (c.lhs, c.operation, c.rhs, result));
        expectSameState (engine, expected);

        if (! c.resultWritten)
        {
            EXPECT_EQ (result, 123.0);
        }
    }
}

//==============================================================================
TEST (CalculatorEngineChooseOperationTest, FirstOperatorTakesTheDisplayAsLeftOperand)
{
    CalculatorEngine engine;
    typeNumber (engine, "5.");
    // These two leftovers of an earlier evaluation are set after typeNumber, which would clear
    // justEvaluated. Choosing an operator has to reset both.
    engine.lastOperation = Operation::add;
    engine.justEvaluated = true;

    EXPECT_TRUE (engine.chooseOperation (Operation::multiply));

    // The first operator has nothing to evaluate, so the text stays as typed, trailing point
    // included, while the accumulator gets its value.
    EXPECT_EQ (engine.display, "5.");
    EXPECT_EQ (engine.accumulator, 5.0);
    EXPECT_EQ (engine.pending, Operation::multiply);
    EXPECT_EQ (engine.lastOperation, Operation::none);
    EXPECT_TRUE (engine.startNewEntry);
    EXPECT_FALSE (engine.justEvaluated);
}

TEST (CalculatorEngineChooseOperationTest, EvaluatesLeftToRightAndShowsEachResult)
{
    // 2 + 3 × 4 + gives 5 after the ×, then 20
    CalculatorEngine engine;
    typeNumber (engine, "2");
    ASSERT_TRUE (engine.chooseOperation (Operation::add));
    typeNumber (engine, "3");
    ASSERT_TRUE (engine.chooseOperation (Operation::multiply));

    // The second operator first completes 2 + 3 and only then becomes the pending one. With
    // multiplication binding tighter the final result would be 14 instead of 20.
    EXPECT_EQ (engine.display, "5");
    EXPECT_EQ (engine.accumulator, 5.0);
    EXPECT_EQ (engine.pending, Operation::multiply);

    typeNumber (engine, "4");
    ASSERT_TRUE (engine.chooseOperation (Operation::add));

    EXPECT_EQ (engine.display, "20");
    EXPECT_EQ (engine.accumulator, 20.0);
    EXPECT_EQ (engine.pending, Operation::add);
    EXPECT_TRUE (engine.startNewEntry);
}

TEST (CalculatorEngineChooseOperationTest, ResultsAreFormattedAndMinusZeroShowsAsZero)
{
    CalculatorEngine engine;
    typeNumber (engine, "10000");
    ASSERT_TRUE (engine.chooseOperation (Operation::divide));
    typeNumber (engine, "3");
    ASSERT_TRUE (engine.chooseOperation (Operation::multiply));
    EXPECT_EQ (engine.display, "3.3333333333e+3");

    // The accumulator is positive, so multiplying it by minus zero gives minus zero, which the
    // display shows without its sign.
    typeNumber (engine, "-0");
    ASSERT_TRUE (engine.chooseOperation (Operation::add));
    EXPECT_EQ (engine.display, "0");
}

TEST (CalculatorEngineChooseOperationTest, OperatorWithoutANewNumberReplacesThePendingOne)
{
    // 2 + × 3 then another operator gives 6
    CalculatorEngine engine;
    typeNumber (engine, "2");
    ASSERT_TRUE (engine.chooseOperation (Operation::add));
    const auto afterAdd = engine;

    // No number was typed since the plus, so startNewEntry is still set and only pending may
    // change. Evaluating here would add the displayed 2 to itself.
    EXPECT_TRUE (engine.chooseOperation (Operation::multiply));

    auto expected = afterAdd;
    expected.pending = Operation::multiply;
    expectSameState (engine, expected);

    typeNumber (engine, "3");
    ASSERT_TRUE (engine.chooseOperation (Operation::subtract));
    EXPECT_EQ (engine.display, "6");
}

TEST (CalculatorEngineChooseOperationTest, FailedEvaluationLeavesTheErrorState)
{
    struct Case
    {
        const char* left;
        Operation operation;
        const char* right;
    };

    // One row for each way to fail: a zero divisor, and a product of 1e+309, which is beyond the
    // range of a double.
    for (const auto& c : { Case{ "5", Operation::divide, "0" }, Case{ "1e+308", Operation::multiply, "10" } })
    {
        CalculatorEngine engine;
        typeNumber (engine, c.left);
        ASSERT_TRUE (engine.chooseOperation (c.operation));
        // Taken before the failing call, to show that the left operand survives it. The operator
        // passed to that call is not kept, as pending ends up as none.
        const auto accumulator = engine.accumulator;
        typeNumber (engine, c.right);

        EXPECT_FALSE (engine.chooseOperation (Operation::add));

        EXPECT_EQ (engine.display, "Error");
        EXPECT_TRUE (engine.error);
        EXPECT_TRUE (engine.startNewEntry);
        EXPECT_EQ (engine.pending, Operation::none);
        EXPECT_EQ (engine.lastOperation, Operation::none);
        EXPECT_EQ (engine.accumulator, accumulator);
    }
}

} // namespace
} // namespace VELMOR
