/*
 * Copies JUCE's display records into a list of plain values and finds the one a rectangle overlaps
 * most. Lookups read only that copy, so a changed desktop needs a new list. A source installed for
 * tests replaces the whole result, and the work area source is then not called.
 */
#include "DisplayList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{
namespace
{

std::function<DisplayList()>& testSource()
{
    static std::function<DisplayList()> source;
    return source;
}

} // namespace

DisplayList::DisplayList (std::vector<Display> displaysToUse)
    : displays (std::move (displaysToUse))
{
}

DisplayList DisplayList::fromDesktop (const WorkAreaSource& workAreaWithin)
{
    if (auto& source = testSource())
        return source();

    std::vector<Display> result;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        auto userArea = display.userArea;

        if (workAreaWithin)
        {
            const auto total = display.totalArea.toDouble();
            const auto origin = display.topLeftPhysical.toDouble();
            // Rounds outward when scaling gives a fraction: from origin 0, a width of 1707 at
            // scale 1.5 is 2560.5 and becomes 2561.
            const auto physical = juce::Rectangle<double> (origin.x, origin.y, total.getWidth() * display.scale,
                                                           total.getHeight() * display.scale)
                                      .getSmallestIntegerContainer();
            const auto work = workAreaWithin (physical).toDouble();
            // Offsets are taken from the physical origin before dividing: a work area starting 60
            // pixels in, at scale 1.5, starts 40 logical pixels into the display.
            const auto logical = juce::Rectangle<double> (total.getX() + (work.getX() - origin.x) / display.scale,
                                                          total.getY() + (work.getY() - origin.y) / display.scale,
                                                          work.getWidth() / display.scale,
                                                          work.getHeight() / display.scale);
            // Clips what rounding pushed past the display's edge; an answer wholly outside becomes
            // empty, and JUCE's user area stays.
            const auto rounded = logical.toNearestInt().getIntersection (display.totalArea);

            if (! rounded.isEmpty())
                userArea = rounded;
        }

        result.push_back ({ display.totalArea, userArea, display.scale });
    }

    return DisplayList (std::move (result));
}

void DisplayList::setSourceForTesting (std::function<DisplayList()> source)
{
    testSource() = std::move (source);
}

const DisplayList::Display* DisplayList::displayFor (juce::Rectangle<int> area) const noexcept
{
    const Display* found = nullptr;
    // Below zero, so that even a display with no overlap (size 0) is taken.
    juce::int64 largest = -1;

    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (area);
        // Widened before multiplying, as 65536 by 65536 would overflow an int.
        const auto size = (juce::int64) overlap.getWidth() * (juce::int64) overlap.getHeight();

        if (size >= largest)
        {
            largest = size;
            found = &display;
        }
    }

    return found;
}

juce::Rectangle<int> DisplayList::workAreaFor (juce::Rectangle<int> area, juce::Rectangle<int> fallback) const noexcept
{
    if (const auto* display = displayFor (area))
        return display->userArea;

    return fallback;
}

} // namespace VELMOR
