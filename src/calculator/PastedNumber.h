#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VELMOR
{

/** A number as people paste it into a calculator: an optional minus sign
    ("-" or "−"), digits with a decimal point (or a decimal comma), thousands
    separators where they cannot be mistaken for the decimal separator (a
    point, a comma, or a space: plain, no-break or narrow no-break), and an
    optional exponent.
*/
struct PastedNumber
{
    bool negative = false;
    juce::String integerDigits;  ///< the digits before the decimal separator, separators removed
    bool hasPoint = false;       ///< a decimal separator was written
    juce::String fractionDigits; ///< the digits after it
    bool hasExponent = false;
    juce::String exponent; ///< the exponent as "e", sign and digits, when there is one

    /** Reads a whole text (surrounding white space ignored). Nothing comes
        back for anything else: words, several numbers, a lone separator, or
        a single separator that could be a thousands separator as well as a
        decimal one ("1,234", "1.234.5").
    */
    static std::optional<PastedNumber> parse (const juce::String& text);

    /** The number in the calculator's own notation: "-", digits, ".", digits, exponent. */
    juce::String plainText() const;

private:
    /** The digits of a number whose thousands are grouped by spaces, with
        the sign and exponent already read into number.
    */
    static std::optional<PastedNumber> parseSpaceGrouped (const juce::String& digits, PastedNumber number);
};

} // namespace VELMOR
