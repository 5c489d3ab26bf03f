#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** Screen coordinates and sizes read from the shared JSON files. */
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
};

} // namespace VELMOR
