#include "engine/PointerWatch.h"

namespace VELMOR
{

std::optional<juce::Point<int>> PointerWatch::lookFromGhost (WindowHost& window, double now)
{
    // Where the window system watches for the pointer's raw motion, a
    // pointer moved without any (warped by a program) is still noticed at
    // the heartbeat.
    if (! following && window.pointerReportsCoverWindow())
        return std::nullopt;

    const auto pointer = window.pointerScreenPosition();

    if (! following)
    {
        if (pointer == lastLook)
            return std::nullopt;

        follow (pointer, now);
    }

    look (pointer, now);
    const auto inside = window.pointerIsInsideWindow();

    // Where the window's own pointer reports cover it, a position inside
    // starts a hover only while those reports have the pointer there too:
    // otherwise it may be one the user cannot see (a shell's overview drawn
    // over the ghost).
    if (movedFromAnchor && inside && (! window.pointerReportsCoverWindow() || window.pointerReportedOverWindow()))
        return pointer;

    // The pointer came to rest elsewhere: the window system reports its next
    // motion, and until then nothing looks at it (where it cannot report
    // motion, the ghost keeps looking). A pointer resting on the ghost is
    // still looked at, slowly: the copy that holds the open slot may let it
    // go.
    if (isResting (now) && ! inside && window.watchPointerMotion())
        stopFollowing();

    return std::nullopt;
}

bool PointerWatch::entersGhostAt (juce::Point<int> reported, WindowHost& window)
{
    // The window system reports the pointer entering a window that moved
    // under it, at a position read against where the toolkit believes the
    // window is, which lags behind a busy window manager by seconds: only a
    // pointer that the X server has really seen leave the anchor starts a
    // hover.
    if (reported == hoverAnchor || window.pointerScreenPositionNow() == hoverAnchor)
        return false;

    markMoved();
    return true;
}

PointerWatch::Entry PointerWatch::whenEntered (EngineState state, juce::Point<int> reported, bool shiftHeld,
                                               WindowHost& window)
{
    switch (state)
    {
        case EngineState::settling:
            if (shiftHeld)
                return Entry::nothing;

            [[fallthrough]];
        case EngineState::ghosting:
            // Only a pointer that moved since the ghosting started opens it again.
            return window.pointerScreenPosition() != ghostingStart && window.pointerIsInsideWindow() ? Entry::reveal
                                                                                                     : Entry::nothing;

        case EngineState::ghost:
            if (shiftHeld)
                return Entry::shiftOverride;

            return entersGhostAt (reported, window) ? Entry::hover : Entry::nothing;

        case EngineState::hoverPending:
            if (shiftHeld)
                return Entry::shiftOverride;

            return hoverMovedTo (reported) ? Entry::hoverMoved : Entry::nothing;

        case EngineState::visible:
            return Entry::cameIn;

        case EngineState::leaving:
            return Entry::cameBack;

        case EngineState::revealing:
        case EngineState::stopped:
            break;
    }

    return Entry::nothing;
}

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
    markMoved();
    return true;
}

} // namespace VELMOR
