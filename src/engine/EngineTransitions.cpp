/*
 * Holds the ghost engine's state machine as one constant table and translates its entries into
 * times. A caller looks up a row with its current state and an event, takes the next state from
 * it, and turns the row's timer step into milliseconds with a second call. The length of the phase
 * just entered comes from a third call. Nothing here remembers the current state, so the lookups
 * may be made in any order and have no side effects; keeping the state and running the timer is
 * left to the caller.
 */
#include "engine/EngineTransitions.h"

#include "engine/RestSchedule.h"

namespace VELMOR
{
namespace
{

using S = EngineState;
using E = EngineEvent;
using T = TimerStep;

// clang-format off
constexpr EngineTransitions::Transition table[] = {
    // from              event                to                 timer
    { S::visible,      E::started,         S::visible,      T::visibleRest },
    { S::visible,      E::pointerIn,       S::visible,      T::visibleRestKept },
    { S::visible,      E::pointerLeft,     S::leaving,      T::frames },
    { S::visible,      E::deactivated,     S::leaving,      T::frames },
    { S::visible,      E::minimised,       S::visible,      T::visibleRest },
    { S::visible,      E::restored,        S::visible,      T::visibleRest },
    { S::visible,      E::pinChanged,      S::visible,      T::visibleRest },
    { S::visible,      E::shrinkStarts,    S::ghosting,     T::frames },
    { S::visible,      E::ghostReached,    S::ghost,        T::ghostLook },

    { S::leaving,      E::pointerBack,     S::visible,      T::visibleRest },
    { S::leaving,      E::activated,       S::visible,      T::visibleRest },
    { S::leaving,      E::minimised,       S::visible,      T::visibleRest },
    { S::leaving,      E::shrinkStarts,    S::ghosting,     T::frames },
    { S::leaving,      E::ghostReached,    S::ghost,        T::ghostLook },

    { S::ghosting,     E::glideStarts,     S::settling,     T::frames },
    { S::ghosting,     E::ghostReached,    S::ghost,        T::ghostLook },
    { S::ghosting,     E::revealStarts,    S::revealing,    T::frames },
    { S::ghosting,     E::revealed,        S::visible,      T::visibleRest },

    { S::settling,     E::ghostReached,    S::ghost,        T::ghostLook },
    { S::settling,     E::revealStarts,    S::revealing,    T::frames },
    { S::settling,     E::revealed,        S::visible,      T::visibleRest },

    { S::ghost,        E::pointerFollowed, S::ghost,        T::ghostLook },
    { S::ghost,        E::reappeared,      S::ghost,        T::ghostLook },
    { S::ghost,        E::shiftHeld,       S::ghost,        T::ghostLook },
    { S::ghost,        E::activated,       S::ghost,        T::frames },
    { S::ghost,        E::pointerOnGhost,  S::hoverPending, T::hoverLook },
    { S::ghost,        E::glideStarts,     S::settling,     T::frames },
    { S::ghost,        E::ghostReached,    S::ghost,        T::ghostLook },
    { S::ghost,        E::revealStarts,    S::revealing,    T::frames },
    { S::ghost,        E::revealed,        S::visible,      T::visibleRest },

    { S::hoverPending, E::pointerLeft,     S::ghost,        T::ghostLook },
    { S::hoverPending, E::hoverLapsed,     S::ghost,        T::ghostLook },
    { S::hoverPending, E::shiftHeld,       S::ghost,        T::ghostLook },
    { S::hoverPending, E::ghostRequested,  S::ghost,        T::ghostLook },
    { S::hoverPending, E::reappeared,      S::ghost,        T::ghostLook },
    { S::hoverPending, E::revealStarts,    S::revealing,    T::frames },
    { S::hoverPending, E::revealed,        S::visible,      T::visibleRest },

    { S::revealing,    E::revealed,        S::visible,      T::visibleRest },
    { S::revealing,    E::shrinkStarts,    S::ghosting,     T::frames },
    { S::revealing,    E::ghostReached,    S::ghost,        T::ghostLook },

    // A drag holds the engine still; a dropped ghost follows the pointer,
    // anything else rests as the shown window does.
    { S::visible,      E::dragStarted,     S::visible,      T::stop },
    { S::leaving,      E::dragStarted,     S::visible,      T::stop },
    { S::ghosting,     E::dragStarted,     S::ghosting,     T::stop },
    { S::settling,     E::dragStarted,     S::settling,     T::stop },
    { S::ghost,        E::dragStarted,     S::ghost,        T::stop },
    { S::hoverPending, E::dragStarted,     S::ghost,        T::stop },
    { S::revealing,    E::dragStarted,     S::revealing,    T::stop },
    { S::visible,      E::dragEnded,       S::visible,      T::visibleRest },
    { S::ghosting,     E::dragEnded,       S::ghosting,     T::visibleRest },
    { S::settling,     E::dragEnded,       S::settling,     T::visibleRest },
    { S::ghost,        E::dragEnded,       S::ghost,        T::ghostLook },
    { S::revealing,    E::dragEnded,       S::revealing,    T::visibleRest },

    { S::visible,      E::shutdown,        S::stopped,      T::stop },
    { S::leaving,      E::shutdown,        S::stopped,      T::stop },
    { S::ghosting,     E::shutdown,        S::stopped,      T::stop },
    { S::ghost,        E::shutdown,        S::stopped,      T::stop },
    { S::hoverPending, E::shutdown,        S::stopped,      T::stop },
    { S::revealing,    E::shutdown,        S::stopped,      T::stop },
    { S::settling,     E::shutdown,        S::stopped,      T::stop },
};
// clang-format on

} // namespace

// Scans the rows from the top and returns a copy of the first one that matches both state and
// event. For example, leaving with pointerBack gives visible and visibleRest. The caller must
// check the result before using it, because many pairs have no row.
std::optional<EngineTransitions::Transition> EngineTransitions::find (EngineState from, EngineEvent event) noexcept
{
    // Each pair of state and event stands in one row at most, so the order of the rows does not
    // matter. A second row for the same pair would never be reached, so a changed transition has
    // to replace its old row.
    for (const auto& row : table)
        if (row.from == from && row.event == event)
            return row;

    // No row starts from stopped, so every event that arrives after shutdown ends here and the
    // engine cannot leave that state. Leaving and hoverPending have no dragEnded row either:
    // dragStarted has already moved them to visible and ghost, which do have one.
    return std::nullopt;
}

// Gives the time limit that belongs to a state, not to a transition: a phase lasts equally long
// whichever event led into it. Ghosting entered from visible and from revealing both get 260 ms.
double EngineTransitions::phaseDuration (EngineState state) noexcept
{
    // The switch names every state and has no default, so a compiler that checks enum switches can
    // point out a newly added state that has no duration yet.
    switch (state)
    {
        case EngineState::leaving:
            return leaveDelay;
        case EngineState::ghosting:
            return ghostingDuration;
        case EngineState::hoverPending:
            return hoverDelay;
        // The reveal and the hover delay are both 130 ms but come from separate constants, so one
        // can be tuned without changing the other.
        case EngineState::revealing:
            return revealDuration;
        case EngineState::settling:
            return settleDuration;
        // For these states 0 means that no time limit applies, not that a phase is over at once;
        // they are left through events.
        case EngineState::visible:
        case EngineState::ghost:
        case EngineState::stopped:
            break;
    }

    return 0.0;
}

// Turns a table step into a period only. Whether a running timer is restarted or left alone is not
// part of the result, so the caller has to look at the step as well.
int EngineTransitions::periodOf (TimerStep step) noexcept
{
    switch (step)
    {
        // Both steps give the same period. They differ in that visibleRestKept lets a timer
        // already running at this period go on, so repeated pointerIn events do not keep pushing
        // the next tick away.
        case TimerStep::visibleRest:
        case TimerStep::visibleRestKept:
            return RestSchedule::visiblePeriod;
        case TimerStep::ghostLook:
            return RestSchedule::ghostPeriod;
        case TimerStep::frames:
            return RestSchedule::busyPeriod;
        // At 4 ms, the 130 ms hover delay leaves room for about 32 looks at the pointer.
        case TimerStep::hoverLook:
            return hoverLookPeriod;
        case TimerStep::stop:
            break;
    }

    // This 0 must lead to stopTimer(): EventLoopTimer::startTimer() raises a period of 0 to 1 ms
    // and would run the timer at its fastest instead.
    return 0;
}

} // namespace VELMOR
