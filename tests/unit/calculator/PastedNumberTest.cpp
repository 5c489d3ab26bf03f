/*
 * Checks how pasted text becomes a number in the calculator's notation, with a point for decimals,
 * no grouping and a lower-case exponent, and which texts are refused. One table holds accepted and
 * refused inputs, and a single loop handles both.
 */
#include "calculator/PastedNumber.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

TEST (PastedNumberTest, ReadsTheFormsPeoplePasteInTheCalculatorsOwnNotation)
{
    struct Case
    {
        const char* pasted;
        const char* plain; // nullptr: not a number to paste
    };

    // A lone comma before exactly three digits could group or mark decimals, so "1,234" is
    // refused. "1234,567" has four digits in front, which rules out grouping, and reads as
    // 1234.567. In "1,234,567" the comma repeats, so it must group. When both signs appear, the
    // last one marks the decimals.
    const Case cases[]{
        { "37.5", "37.5" },
        { "  42\n", "42" },
        { "-3", "-3" },
        { "\xe2\x88\x92"
          "3.25",
          "-3.25" }, // U+2212 minus sign
        { ".5", "0.5" },
        { "5.", "5." },
        { "007", "007" },
        { "1,234.5", "1234.5" },
        { "1,234,567", "1234567" },
        { "1.234.567", "1234567" },
        { "1.234,5", "1234.5" },
        { "1 234,5", "1234.5" },
        { "1\xc2\xa0"
          "234,5",
          "1234.5" },
        { "1\xe2\x80\xaf"
          "234,5",
          "1234.5" },
        { "-1 234 567.25", "-1234567.25" },
        { "1 234", "1234" },
        { "12,5", "12.5" },
        { "1234,567", "1234.567" },
        { "1.5e3", "1.5e3" },
        { "2E-3", "2e-3" },
        { "6.02e+23", "6.02e23" },
        { "-1e\xe2\x88\x92"
          "5",
          "-1e-5" },
        { "12345678901234567890", "12345678901234567890" },
        // Ambiguous or not one number.
        { "1,234", nullptr },
        { "1,23,456", nullptr },
        { "1,234,56", nullptr },
        { "1,,234", nullptr },
        { "1.234.5", nullptr },
        { "1,234.567,8", nullptr },
        { "hello", nullptr },
        { "", nullptr },
        { ".", nullptr },
        { "-", nullptr },
        { "e5", nullptr },
        { "1e", nullptr },
        { "1e+", nullptr },
        { "--5", nullptr },
        { "+5", nullptr },
        { "5-", nullptr },
        { "12 34", nullptr },
        { "1 2345", nullptr },
        { "1 234,5,6", nullptr },
        { "1 234.5 6", nullptr },
        { "12 + 3", nullptr },
        { "0x1F", nullptr },
        { "inf", nullptr },
        { "NaN", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto parsed = PastedNumber::parse (juce::String::fromUTF8 (c.pasted));

        // A refusal is mapped to a text no number can have, so both outcomes go through one
        // comparison.
        const auto plain = parsed.has_value() ? parsed->plainText() : juce::String ("(not a number)");
        EXPECT_EQ (plain, juce::String (c.plain != nullptr ? c.plain : "(not a number)")) << c.pasted;
    }
}

} // namespace
} // namespace VELMOR
