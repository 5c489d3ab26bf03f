#include "JsonCoordinate.h"

#include <cmath>
#include <limits>

namespace VELMOR
{
namespace
{

constexpr auto largest = std::numeric_limits<juce::int64>::max();
constexpr auto smallest = std::numeric_limits<juce::int64>::min();

/** Reads a leading integer as juce::String::getLargeIntValue does (white
    space, an optional "-", digits), saturating instead of wrapping around.
*/
juce::int64 fromText (const juce::String& text)
{
    auto characters = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *characters == '-';

    if (negative)
        ++characters;

    // Accumulated as a negative number, whose range reaches one further.
    juce::int64 value = 0;

    while (characters.isDigit())
    {
        const auto digit = (juce::int64) (characters.getAndAdvance() - '0');

        if (value < (smallest + digit) / 10)
            return negative ? smallest : largest;

        value = value * 10 - digit;
    }

    if (negative)
        return value;

    return value == smallest ? largest : -value;
}

juce::int64 fromDouble (double number)
{
    if (std::isnan (number))
        return 0;

    // 2^63 is exactly representable; every double below it converts exactly
    // after truncation.
    constexpr auto twoToThe63 = 9223372036854775808.0;

    if (number >= twoToThe63)
        return largest;

    if (number <= -twoToThe63)
        return smallest;

    return static_cast<juce::int64> (number);
}

} // namespace

juce::int64 JsonCoordinate::int64FromVar (const juce::var& value)
{
    if (value.isDouble())
        return fromDouble (static_cast<double> (value));

    if (value.isString())
        return fromText (value.toString());

    return static_cast<juce::int64> (value);
}

int JsonCoordinate::fromVar (const juce::var& value)
{
    return (int) juce::jlimit ((juce::int64) -limit, (juce::int64) limit, int64FromVar (value));
}

} // namespace VELMOR
