#include "JsonCoordinate.h"

#include <cmath>

namespace VELMOR
{
namespace
{

int limited (juce::int64 value)
{
    return (int) juce::jlimit ((juce::int64) -JsonCoordinate::limit, (juce::int64) JsonCoordinate::limit, value);
}

/** Reads a leading integer as juce::String::getIntValue does (white space, an
    optional "-", digits), saturating instead of wrapping around.
*/
int fromText (const juce::String& text)
{
    auto characters = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *characters == '-';

    if (negative)
        ++characters;

    juce::int64 magnitude = 0;

    while (characters.isDigit())
        magnitude = juce::jmin ((juce::int64) JsonCoordinate::limit,
                                magnitude * 10 + (juce::int64) (characters.getAndAdvance() - '0'));

    return limited (negative ? -magnitude : magnitude);
}

} // namespace

int JsonCoordinate::fromVar (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);

        if (std::isnan (number))
            return 0;

        return static_cast<int> (juce::jlimit ((double) -limit, (double) limit, number));
    }

    if (value.isString())
        return fromText (value.toString());

    return limited (static_cast<juce::int64> (value));
}

} // namespace VELMOR
