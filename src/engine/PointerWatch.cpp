#include "engine/PointerWatch.h"

namespace VELMOR
{

void PointerWatch::follow (juce::Point<int> pointer, double now) noexcept
{
    following = true;
    lastLook = pointer;
    lastMotion = now;
}

void PointerWatch::look (juce::Point<int> pointer, double now) noexcept
{
    if (pointer != hoverAnchor)
        movedFromAnchor = true;

    if (pointer != lastLook)
    {
        lastLook = pointer;
        lastMotion = now;
    }
}

int PointerWatch::nextLookIn (juce::Rectangle<int> ghost, double now) const
{
    if (isResting (now))
        return longestLookPeriod;

    const auto gap = lastLook.getDistanceFrom (ghost.getConstrainedPoint (lastLook));
    return juce::jlimit (quickestLookPeriod, longestLookPeriod, juce::roundToInt (gap / fastestPointerSpeed));
}

void PointerWatch::anchorAt (juce::Point<int> pointer) noexcept
{
    hoverAnchor = pointer;
    movedFromAnchor = false;
}

bool PointerWatch::hoverMovedTo (juce::Point<int> pointer) noexcept
{
    if (pointer == hoverRest)
        return false;

    hoverRest = pointer;
    return true;
}

bool PointerWatch::cameBackWhereItLeft (juce::Point<int> crossing) noexcept
{
    if (leftOpenWindow != crossing)
        return false;

    leftOpenWindow.reset();
    return true;
}

} // namespace VELMOR
