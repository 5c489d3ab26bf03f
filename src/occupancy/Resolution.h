#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** Where the collision resolver puts a rectangle. */
struct Resolution
{
    /** The chosen rectangle. */
    juce::Rectangle<int> bounds;

    /** True when bounds differs from the preferred rectangle in position or size. */
    bool moved = false;

    /** True when no free place was found and bounds is the least-overlapping compromise. */
    bool overlapping = false;
};

} // namespace VELMOR
