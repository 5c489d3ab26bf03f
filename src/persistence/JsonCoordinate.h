#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** Integers read from the shared JSON files: screen coordinates and sizes,
    process ids. Whatever a file holds, the conversion saturates instead of
    overflowing.
*/
class JsonCoordinate
{
public:
    /** Coordinates read from a file are kept within this many pixels of the
        origin, far beyond any desktop, so that no later rectangle arithmetic
        on them can overflow.
    */
    static constexpr int limit = 1 << 24;

    /** The integer conversion of a var (doubles truncated toward zero,
        strings read from their leading digits, booleans 0 or 1, anything else
        0), saturated at the limit instead of overflowing; NaN reads 0.
    */
    static int fromVar (const juce::var& value);

    /** The same conversion saturated at the range of a 64-bit integer instead,
        for values such as process ids: 1e300 reads as the largest int64, a
        30-digit text too, -1e300 as the smallest; NaN reads 0.
    */
    static juce::int64 int64FromVar (const juce::var& value);
};

} // namespace VELMOR
