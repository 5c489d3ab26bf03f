#pragma once

#include "engine/EngineState.h"

#include <optional>

namespace VELMOR
{

/** What happens to the ghost engine: the events of its state machine. */
enum class EngineEvent
{
    started,         ///< the engine started: the window is shown
    pointerIn,       ///< the pointer is in the open window
    pointerLeft,     ///< the pointer left the open window, or the ghost a hover waits on
    deactivated,     ///< another window became the active one
    pointerBack,     ///< the pointer came back into the leaving window
    activated,       ///< the user activated the window (a ghost waits for the open slot)
    minimised,       ///< the window manager hid the window
    restored,        ///< the window manager showed the window again
    reappeared,      ///< the window is shown again, or the desktop came back
    pinChanged,      ///< the window was pinned or unpinned
    pointerFollowed, ///< the ghost looks at the moving pointer again
    shiftHeld,       ///< Shift is held over a ghost: it stays closed
    pointerOnGhost,  ///< the pointer moved onto the ghost: the hover delay runs
    hoverLapsed,     ///< the pointer left the ghost, or another copy holds the open slot
    ghostRequested,  ///< a ghost was asked for (the leave delay is over, a command, a lost slot)
    shrinkStarts,    ///< the window starts shrinking into its ghost
    glideStarts,     ///< the ghost starts gliding to its place
    ghostReached,    ///< the ghost is at its place
    revealStarts,    ///< the ghost starts growing back into the window
    revealed,        ///< the window is open at its full size
    dragStarted,     ///< the user started dragging the window or the ghost
    dragEnded,       ///< the user dropped it
    shutdown         ///< the engine stops for good
};

/** What the timer does on a transition. */
enum class TimerStep
{
    stop,            ///< stops
    visibleRest,     ///< restarts at the shown window's heartbeat
    visibleRestKept, ///< runs at the shown window's heartbeat (restarted only from another period)
    ghostLook,       ///< restarts at a ghost's look at a moving pointer
    frames,          ///< restarts at the frame period of the timed phases
    hoverLook        ///< restarts at a waiting hover's look at the pointer
};

/** The ghost engine's state machine as one table: state × event → next state
    and what the timer does. Engine::enter() applies it; every state change
    of the engine goes through there.

    The timed phases (leaving, hoverPending, ghosting, settling, revealing)
    last phaseDuration() from when they are entered; the engine's ticks end
    them. The table (EngineTransitions.cpp), in short:

        visible      --pointerLeft, deactivated-->            leaving (frames)
        leaving      --pointerBack, activated, minimised-->   visible (heartbeat)
        visible, leaving, revealing --shrinkStarts-->         ghosting (frames)
        ghosting, ghost --glideStarts-->                      settling (frames)
        ghosting, settling, and without a glide the rest --ghostReached--> ghost (look)
        ghost        --pointerOnGhost-->                      hoverPending (hover look)
        hoverPending --pointerLeft, hoverLapsed, shiftHeld, ghostRequested--> ghost (look)
        ghost, hoverPending, ghosting, settling --revealStarts--> revealing (frames)
        revealing, and without a growth the closed states --revealed--> visible (heartbeat)
        leaving / hoverPending --dragStarted--> visible / ghost (stopped until dragEnded)
        any          --shutdown-->                            stopped
*/
struct EngineTransitions
{
    /** Fixed timings of the timed phases, in milliseconds. */
    static constexpr double leaveDelay = 200.0;
    static constexpr double ghostingDuration = 260.0;
    static constexpr double hoverDelay = 130.0;
    static constexpr double revealDuration = 130.0;
    static constexpr double settleDuration = 220.0;

    /** How often (ms) a waiting hover looks at the pointer: its delay counts
        from the moment the pointer comes to rest on the ghost, which the
        window's own pointer reports do not always tell (the see-through
        inside of a ghost cut to its painted pixels takes no pointer).
    */
    static constexpr int hoverLookPeriod = 4;

    /** One row of the table. */
    struct Transition
    {
        EngineState from;
        EngineEvent event;
        EngineState to;
        TimerStep timer;
    };

    /** The transition an event makes from a state, or none where the event
        means nothing there.
    */
    static std::optional<Transition> find (EngineState from, EngineEvent event) noexcept;

    /** How long a timed phase lasts (ms); 0 for the states at rest. */
    static double phaseDuration (EngineState state) noexcept;

    /** The timer's period (ms) for a step; 0 for stop. */
    static int periodOf (TimerStep step) noexcept;
};

} // namespace VELMOR
