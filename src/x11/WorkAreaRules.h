#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace VELMOR
{

/** The pure rules that turn what a window manager publishes about panels and
    docks into the work area of one monitor: the single work area rectangle
    of the screen (EWMH _NET_WORKAREA) and the struts the docks reserve
    (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT). All rectangles are in the X
    screen's physical pixels.
*/
class WorkAreaRules
{
public:
    /** The edge of the screen a reservation is taken from. */
    enum class Edge
    {
        left,
        right,
        top,
        bottom
    };

    /** One strip a dock reserves along an edge of the whole X screen. */
    struct Reservation
    {
        Edge edge = Edge::top;
        juce::Rectangle<int> area;

        bool operator== (const Reservation& other) const noexcept { return edge == other.edge && area == other.area; }
    };

    /** What is known about a screen: its size, the window manager's one work
        area (when it publishes one) and the strips the docks reserve.
    */
    struct Screen
    {
        juce::Rectangle<int> bounds;
        std::optional<juce::Rectangle<int>> workArea;
        std::vector<Reservation> reservations;

        bool operator== (const Screen& other) const noexcept
        {
            return bounds == other.bounds && workArea == other.workArea && reservations == other.reservations;
        }

        bool operator!= (const Screen& other) const noexcept { return ! operator== (other); }
    };

    /** The strips of a _NET_WM_STRUT_PARTIAL value (left, right, top, bottom,
        then the start and end of each, ends inclusive) on a screen of the
        given bounds. Strips of zero thickness or with an end before their
        start are left out.
    */
    static std::vector<Reservation> reservationsOfPartialStrut (const long (&values)[12], juce::Rectangle<int> screen);

    /** The strips of a _NET_WM_STRUT value (left, right, top, bottom): each
        along the whole edge.
    */
    static std::vector<Reservation> reservationsOfStrut (const long (&values)[4], juce::Rectangle<int> screen);

    /** The work area of a monitor (the whole screen, or one output of a
        multi-monitor set-up):
        - the window manager's work area within the monitor, when there is
          one and the monitor covers the whole screen or no dock's struts are
          known (the one rectangle cannot say more);
        - otherwise the monitor less each strip that reaches into it from
          its edge on that side (a strip that covers the monitor wholly, as a
          panel on another monitor along the same screen edge may, is not
          taken from it);
        - the whole monitor when nothing is known, or when what is known
          would leave nothing of it.
    */
    static juce::Rectangle<int> workAreaWithin (juce::Rectangle<int> monitor, const Screen& screen);

private:
    WorkAreaRules() = delete;
};

} // namespace VELMOR
