#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <optional>

namespace VELMOR
{

/** The places the engine lately asked the window manager to give the window,
    in order, so that the window's reports can be told apart.

    A window manager answers every request in turn. A busy one (many copies
    gliding at once, a machine short of time) may still be working through
    requests seconds old: the window then reports, one after the other, the
    places it was asked for on the way. Such a report is no move of the
    user's and no refusal of the window manager's; it is only the window
    manager catching up, and the place last asked for is still to come.
*/
class AskedPlaces final
{
public:
    /** How long (ms) an asked place is remembered. */
    static constexpr double horizon = 30000.0;

    /** At most this many places are remembered (the latest ones). */
    static constexpr size_t capacity = 1024;

    /** The engine asked for this place at this moment (ms). */
    void add (juce::Rectangle<int> place, double now);

    /** True when the rectangle is not the place asked for last, but has the
        position of a place and the size of a place (maybe another) asked for
        within the horizon: the window manager is still catching up.
    */
    bool isOnTheWay (juce::Rectangle<int> reported, double now) const;

    /** Forgets every place (the user took the window elsewhere). */
    void clear();

    /** The place asked for last, if any within the horizon. */
    std::optional<juce::Rectangle<int>> latest (double now) const;

private:
    struct Asked
    {
        juce::Rectangle<int> place;
        double when = 0.0;
    };

    std::deque<Asked> places;
};

} // namespace VELMOR
