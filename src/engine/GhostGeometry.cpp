/*
 * Works out where the window, its ghost and the settings panel go, and the frames between them,
 * from the arguments alone. The ghost's target comes first; each animation frame then blends two
 * rectangles by a fraction that one of the easing curves made from the elapsed share of the phase.
 * Other functions push a rectangle back into an area or learn from where the window manager really
 * put it. Centring uses the same integer halves throughout, so a rectangle resized about its
 * centre does not drift.
 */
#include "engine/GhostGeometry.h"

#include "occupancy/CollisionResolver.h"

#include <algorithm>

namespace VELMOR
{
namespace
{

/** A computed side below 2 pixels becomes 1. */
int atLeastOnePixel (int side) noexcept
{
    return side < 2 ? 1 : side;
}

int lerp (int from, int to, double ease)
{
    return juce::roundToInt (from + ease * (to - from));
}

} // namespace

juce::Rectangle<int> GhostGeometry::ghostOf (juce::Rectangle<int> window, double scale,
                                             ApplicationDescriptor::Size minimumSize)
{
    const auto w = window.getWidth();
    const auto h = window.getHeight();

    // Also keeps the divisions by width and height below from dividing by zero.
    if (w <= 0 || h <= 0)
        return {};

    const auto minW = atLeastOnePixel (minimumSize.width);
    const auto minH = atLeastOnePixel (minimumSize.height);
    // One factor for both sides keeps the window's proportions while meeting both minimums. A 400
    // × 300 window with scale 0.1 and minimum 60 × 60 takes the largest of 0.1, 0.15 and 0.2, so
    // its ghost is 80 × 60.
    const auto factor = std::max ({ scale, static_cast<double> (minW) / w, static_cast<double> (minH) / h });

    const auto gw = atLeastOnePixel (juce::roundToInt (w * factor));
    const auto gh = atLeastOnePixel (juce::roundToInt (h * factor));
    return centredOn (centreOf (window), gw, gh);
}

juce::Rectangle<int> GhostGeometry::settingsPanelFor (juce::Rectangle<int> window, juce::Rectangle<int> workArea)
{
    const auto width = std::max (window.getWidth(), minimumPanelWidth);
    const auto height = std::max (window.getHeight(), minimumPanelHeight);
    return CollisionResolver::fitInto (centredOn (centreOf (window), width, height), workArea);
}

juce::Rectangle<int> GhostGeometry::movedInside (juce::Rectangle<int> r, juce::Rectangle<int> area) noexcept
{
    // The size test comes first because jlimit needs its lower limit not to exceed the upper one.
    // With an area from 0 to 1000, a side of 300 at 900 moves to 700.
    const auto along = [] (int position, int size, int start, int length)
    { return size > length ? start : juce::jlimit (start, start + length - size, position); };

    return r.withPosition (along (r.getX(), r.getWidth(), area.getX(), area.getWidth()),
                           along (r.getY(), r.getHeight(), area.getY(), area.getHeight()));
}

juce::Rectangle<int> GhostGeometry::keptOffPanels (juce::Rectangle<int> r, juce::Rectangle<int> display,
                                                  juce::Rectangle<int> workArea) noexcept
{
    // Where the work area reaches the display's edge, the strip on that side has no thickness and
    // intersects nothing, so that side moves nothing.
    const auto top = juce::Rectangle<int>::leftTopRightBottom (display.getX(), display.getY(), display.getRight(),
                                                               workArea.getY());
    const auto bottom = juce::Rectangle<int>::leftTopRightBottom (display.getX(), workArea.getBottom(),
                                                                  display.getRight(), display.getBottom());
    const auto left = juce::Rectangle<int>::leftTopRightBottom (display.getX(), display.getY(), workArea.getX(),
                                                                display.getBottom());
    const auto right = juce::Rectangle<int>::leftTopRightBottom (workArea.getRight(), display.getY(),
                                                                 display.getRight(), display.getBottom());

    // Each test sees the rectangle as the earlier ones moved it, so the order decides which edge
    // wins. With a work area from 30 to 1000, a rectangle 1000 high at 20 first moves to 0, then
    // meets the top strip and ends at 30.
    if (r.intersects (bottom))
        r.setY (workArea.getBottom() - r.getHeight());

    if (r.intersects (top))
        r.setY (workArea.getY());

    if (r.intersects (right))
        r.setX (workArea.getRight() - r.getWidth());

    if (r.intersects (left))
        r.setX (workArea.getX());

    return r;
}

juce::Rectangle<int> GhostGeometry::allowedAfterMove (juce::Rectangle<int> allowed, juce::Rectangle<int> asked,
                                                      juce::Rectangle<int> actual) noexcept
{
    if (asked.getWidth() != actual.getWidth() || asked.getHeight() != actual.getHeight())
        return allowed;

    // Handles one axis. Only a shift moves a limit, and jmax and jmin let it move inwards only:
    // asked at 0 but landing at 32, a window turns the range 0 to 1080 into 32 to 1080.
    const auto narrowed = [] (int start, int end, int askedStart, int actualStart, int size)
    {
        if (actualStart > askedStart)
            start = juce::jmax (start, actualStart);
        else if (actualStart < askedStart)
            end = juce::jmin (end, actualStart + size);

        return std::pair{ start, end };
    };

    auto [left, right] = narrowed (allowed.getX(), allowed.getRight(), asked.getX(), actual.getX(), actual.getWidth());
    auto [top, bottom] = narrowed (allowed.getY(), allowed.getBottom(), asked.getY(), actual.getY(), actual.getHeight());

    // Each axis is checked by itself, so dropping a horizontal limit that leaves too little room
    // keeps a useful vertical one.
    if (right - left < actual.getWidth())
        std::tie (left, right) = std::pair{ allowed.getX(), allowed.getRight() };

    if (bottom - top < actual.getHeight())
        std::tie (top, bottom) = std::pair{ allowed.getY(), allowed.getBottom() };

    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

// An odd size puts its extra pixel on the right or bottom: a width of 5 starts 2 pixels left of
// the centre.
juce::Rectangle<int> GhostGeometry::centredOn (juce::Point<int> centre, int width, int height)
{
    return { centre.x - width / 2, centre.y - height / 2, width, height };
}

juce::Point<int> GhostGeometry::centreOf (juce::Rectangle<int> r) noexcept
{
    return { r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2 };
}

juce::Rectangle<int> GhostGeometry::animationStart (juce::Rectangle<int> window)
{
    const auto w = juce::roundToInt (0.96 * window.getWidth());
    const auto h = juce::roundToInt (0.96 * window.getHeight());
    return centredOn (centreOf (window), w, h);
}

// The curve is flat at both ends and steepest at 0.75, so most of the shrinking comes late:
// halfway through the time it returns 0.1875.
double GhostGeometry::ghostingEase (double t) noexcept
{
    const auto c = juce::jlimit (0.0, 1.0, t);
    const auto c4 = c * c * c * c;
    return 5.0 * c4 - 4.0 * c4 * c;
}

double GhostGeometry::smoothStep (double t) noexcept
{
    const auto c = juce::jlimit (0.0, 1.0, t);
    return 3.0 * c * c - 2.0 * c * c * c;
}

// Only the size of `to` is used, never its position. A ghost that belongs elsewhere still has to
// glide there afterwards.
juce::Rectangle<int> GhostGeometry::shrinkFrame (juce::Rectangle<int> from, juce::Rectangle<int> to, double ease)
{
    const auto w = lerp (from.getWidth(), to.getWidth(), ease);
    const auto h = lerp (from.getHeight(), to.getHeight(), ease);
    return centredOn (centreOf (from), w, h);
}

// An ease of 1 gives exactly `to`, so the last frame lands on the target without a correcting
// step.
juce::Rectangle<int> GhostGeometry::glideFrame (juce::Rectangle<int> from, juce::Rectangle<int> to, double ease)
{
    return { lerp (from.getX(), to.getX(), ease), lerp (from.getY(), to.getY(), ease),
             lerp (from.getWidth(), to.getWidth(), ease), lerp (from.getHeight(), to.getHeight(), ease) };
}

} // namespace VELMOR
