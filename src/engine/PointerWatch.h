#pragma once

#include "app/WindowHost.h"
#include "engine/EngineState.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace VELMOR
{

/** What the engine knows of the pointer around a ghost: whether it follows
    the pointer's motion, where it last saw it and when it last moved, and
    where it rested when the window last changed shape, so that a ghost
    appearing under a pointer that does not move stays closed.
*/
class PointerWatch final
{
public:
    /** A ghost stops looking at the pointer once it has not moved for this long (ms). */
    static constexpr double restTime = 250.0;

    /** While the pointer moves far from a ghost, the ghost looks at it only
        as often as a pointer at this speed (pixels per ms) could come onto
        it, at most every quickestLookPeriod and at least every
        longestLookPeriod ms.
    */
    static constexpr double fastestPointerSpeed = 4.0;
    static constexpr int quickestLookPeriod = 33;
    static constexpr int longestLookPeriod = 250;

    /** A ghost's look at the pointer at its tick, asking the window as
        little as it can. At rest it does not look: the window system tells
        when the pointer moves. Where the pointer came to rest off the ghost,
        the window is asked to tell of its next motion and the ghost stops
        following it. Returns where a hover may start: the pointer moved
        onto the ghost, where the window's reports have it too.
    */
    std::optional<juce::Point<int>> lookFromGhost (WindowHost& window, double now);

    /** The window reports the pointer entering the ghost here: whether it
        left the anchor, so that a hover starts (it then counts as moved).
    */
    bool entersGhostAt (juce::Point<int> reported, WindowHost& window);

    /** What the engine does when the window reports the pointer over it. */
    enum class Entry
    {
        nothing,
        shiftOverride, ///< Shift is held over the ghost: it stays closed, anchored where the pointer is
        hover,         ///< the pointer moved onto the ghost: the hover delay starts
        hoverMoved,    ///< the pointer moved while a hover waits: its delay counts again
        reveal,        ///< the pointer moved onto the shrinking or gliding ghost: it grows back, given the open slot
        cameIn,        ///< the pointer is in the open window
        cameBack       ///< the pointer came back into the leaving window
    };

    /** The window reports the pointer over it at this position, with the
        engine in this state.
    */
    Entry whenEntered (EngineState state, juce::Point<int> reported, bool shiftHeld, WindowHost& window);

    /** The ghost looks at the pointer on every tick from now on, starting
        from where it is.
    */
    void follow (juce::Point<int> pointer, double now) noexcept;
    void stopFollowing() noexcept { following = false; }
    bool isFollowing() const noexcept { return following; }

    /** The ghost looked at the pointer: whether it moved, and when. */
    void look (juce::Point<int> pointer, double now) noexcept;

    /** Where the ghost last saw the pointer. */
    juce::Point<int> lastSeen() const noexcept { return lastLook; }

    /** The pointer has not moved for restTime. */
    bool isResting (double now) const noexcept { return now - lastMotion >= restTime; }

    /** In how many ms the followed pointer is to be looked at again: as
        often as it could have come onto the ghost since the last look.
    */
    int nextLookIn (juce::Rectangle<int> ghost, double now) const;

    /** The window changed under a pointer resting here: the ghost opens only
        once the pointer moves away from it.
    */
    void anchorAt (juce::Point<int> pointer) noexcept;

    /** The pointer left the anchor (seen, or believed from a crossing). */
    void markMoved() noexcept { movedFromAnchor = true; }
    bool hasMoved() const noexcept { return movedFromAnchor; }
    juce::Point<int> anchor() const noexcept { return hoverAnchor; }

    /** A hover waits for the pointer to rest: it starts resting here. */
    void hoverRestsAt (juce::Point<int> pointer) noexcept { hoverRest = pointer; }

    /** The pointer is here while a hover waits; true when it moved since
        (the hover's delay then counts again).
    */
    bool hoverMovedTo (juce::Point<int> pointer) noexcept;

    /** The ghosting started with the pointer here: the ghost opens during
        its animation only once the pointer is elsewhere.
    */
    void ghostingStartsAt (juce::Point<int> pointer) noexcept { ghostingStart = pointer; }
    juce::Point<int> ghostingStartPoint() const noexcept { return ghostingStart; }

    /** The pointer left the open window here. */
    void leftOpenWindowAt (juce::Point<int> pointer) noexcept { leftOpenWindow = pointer; }

    /** A crossing into the ghost at this point is the pointer coming back
        where it left the open window (then forgotten): it counts as moved.
    */
    bool cameBackWhereItLeft (juce::Point<int> crossing) noexcept;

private:
    bool following = false;
    bool movedFromAnchor = false;
    juce::Point<int> lastLook;
    double lastMotion = 0.0;
    juce::Point<int> hoverAnchor;
    juce::Point<int> hoverRest;
    juce::Point<int> ghostingStart;
    std::optional<juce::Point<int>> leftOpenWindow;
};

} // namespace VELMOR
