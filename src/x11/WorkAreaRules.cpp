/*
 * Turns the space docks reserve into strips along the edges of the X screen, and cuts those strips
 * from a monitor. The four-value form is widened to the twelve-value form, so both kinds go
 * through strip(), which drops empty ones. workAreaWithin() then uses either the window manager's
 * rectangle or the strips gathered in Screen, and falls back to the whole monitor when nothing
 * would remain.
 */
#include "x11/WorkAreaRules.h"

namespace VELMOR
{
namespace
{

/** A property value in pixels; absurd values are cut to a range no screen reaches. */
int pixels (long value)
{
    // The limit of 16777216 makes a long fit an int and leaves room for the arithmetic in strip():
    // the longest length, 33554433, does not overflow.
    constexpr long limit = 1L << 24;
    return (int) juce::jlimit (-limit, limit, value);
}

/** A strip of the given thickness along an edge of the screen, from start to end inclusive. */
std::optional<WorkAreaRules::Reservation> strip (WorkAreaRules::Edge edge, long thickness, long start, long end,
                                                 juce::Rectangle<int> screen)
{
    using Edge = WorkAreaRules::Edge;

    // Tested on the raw values, before clamping could make two different ends equal. Equal start
    // and end are valid and give a length of 1.
    if (thickness <= 0 || end < start)
        return std::nullopt;

    const auto t = pixels (thickness);
    const auto from = pixels (start);
    // The end is inclusive: 0 to 1919 is 1920 pixels.
    const auto length = pixels (end) - from + 1;

    switch (edge)
    {
        case Edge::left:
            return WorkAreaRules::Reservation{ edge, { screen.getX(), from, t, length } };
        case Edge::right:
            // Thickness counts from the edge of the whole screen, not of a monitor: 40 on a screen
            // ending at x = 1920 starts at 1880.
            return WorkAreaRules::Reservation{ edge, { screen.getRight() - t, from, t, length } };
        case Edge::top:
            return WorkAreaRules::Reservation{ edge, { from, screen.getY(), length, t } };
        case Edge::bottom:
            return WorkAreaRules::Reservation{ edge, { from, screen.getBottom() - t, length, t } };
    }

    return std::nullopt;
}

void add (std::vector<WorkAreaRules::Reservation>& list, std::optional<WorkAreaRules::Reservation> r)
{
    if (r.has_value())
        list.push_back (*r);
}

} // namespace

std::vector<WorkAreaRules::Reservation> WorkAreaRules::reservationsOfPartialStrut (const long (&v)[12],
                                                                                   juce::Rectangle<int> screen)
{
    std::vector<Reservation> list;
    // The ranges of left and right strips run along y, those of top and bottom along x.
    add (list, strip (Edge::left, v[0], v[4], v[5], screen));
    add (list, strip (Edge::right, v[1], v[6], v[7], screen));
    add (list, strip (Edge::top, v[2], v[8], v[9], screen));
    add (list, strip (Edge::bottom, v[3], v[10], v[11], screen));
    return list;
}

std::vector<WorkAreaRules::Reservation> WorkAreaRules::reservationsOfStrut (const long (&v)[4],
                                                                            juce::Rectangle<int> screen)
{
    const long width = screen.getWidth(), height = screen.getHeight();
    // Each range spans the full edge. The - 1 is there because ends are inclusive: a height of
    // 1080 from y = 0 gives 0 to 1079.
    const long partial[12]{ v[0],          v[1],
                            v[2],          v[3],
                            screen.getY(), screen.getY() + height - 1,
                            screen.getY(), screen.getY() + height - 1,
                            screen.getX(), screen.getX() + width - 1,
                            screen.getX(), screen.getX() + width - 1 };
    return reservationsOfPartialStrut (partial, screen);
}

juce::Rectangle<int> WorkAreaRules::workAreaWithin (juce::Rectangle<int> monitor, const Screen& screen)
{
    // One rectangle cannot describe several monitors with different docks, so strips are preferred
    // when the monitor is only part of the screen.
    if (screen.workArea.has_value() && (monitor.contains (screen.bounds) || screen.reservations.empty()))
    {
        const auto within = monitor.getIntersection (*screen.workArea);
        return within.isEmpty() ? monitor : within;
    }

    // The edges only move inwards, and strips on one side do not add up: docks of 30 and 48 pixels
    // at the top take 48.
    auto left = monitor.getX(), top = monitor.getY(), right = monitor.getRight(), bottom = monitor.getBottom();

    for (const auto& r : screen.reservations)
    {
        if (! r.area.intersects (monitor))
            continue;

        const auto& a = r.area;

        // Only a strip whose inner edge lies inside the monitor reaches into
        // it from that side.
        switch (r.edge)
        {
            // Take two 1920-wide monitors side by side, with a 40-pixel dock at the left of the
            // second. Its strip runs from 0 to 1960. The first monitor ends at 1920 and ignores
            // it; the second starts at 1920 and gets left = 1960.
            case Edge::left:
                if (a.getRight() < monitor.getRight())
                    left = juce::jmax (left, a.getRight());
                break;
            case Edge::right:
                if (a.getX() > monitor.getX())
                    right = juce::jmin (right, a.getX());
                break;
            case Edge::top:
                if (a.getBottom() < monitor.getBottom())
                    top = juce::jmax (top, a.getBottom());
                break;
            case Edge::bottom:
                if (a.getY() > monitor.getY())
                    bottom = juce::jmin (bottom, a.getY());
                break;
        }
    }

    // Strips from opposite sides may meet or cross, for example left = 1000 and right = 900.
    if (right <= left || bottom <= top)
        return monitor;

    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

} // namespace VELMOR
