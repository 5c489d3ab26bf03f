/*
 * Checks the engine's state table: which state an event leads to, how the timer runs afterwards,
 * which pairs of state and event are ignored, and how long each phase lasts. A lookup by state and
 * event gives an optional transition, whose timer step is then turned into a period. The usual way
 * to rest goes from visible through leaving and ghosting, optionally settling, to ghost, and back
 * through hoverPending and revealing. The expected periods and durations come from the constants
 * of RestSchedule and EngineTransitions, so the tests follow a change of those values.
 */
#include "engine/EngineTransitions.h"
#include "engine/RestSchedule.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using S = EngineState;
using E = EngineEvent;

/** The timer's period after a transition (ms), 0 when it stops. */
constexpr int stopped = 0;
// The slow period of a window at rest. It also applies when a drag ends during ghosting, settling
// or revealing, where the frames period is not resumed.
constexpr int heartbeat = RestSchedule::visiblePeriod;
constexpr int look = RestSchedule::ghostPeriod;
// Used while something moves or a leave is being timed. A ghost that is activated gets it too,
// although its state stays the same.
constexpr int frames = RestSchedule::busyPeriod;
// Used only in hoverPending, while the pointer rests on the ghost and the engine waits to see
// whether it stays.
constexpr int hoverLook = EngineTransitions::hoverLookPeriod;

TEST (EngineTransitionsTest, EachEventTakesTheEngineToItsNextStateWithItsTimer)
{
    // Rows whose two states are equal still matter, because the transition also sets the timer: a
    // ghost that is activated stays a ghost but goes from look to frames. Starting a drag stops
    // the timer in every state but stopped, and turns leaving into visible and hoverPending into
    // ghost. That is why the table has no dragEnded row for those two.
    struct Case
    {
        EngineState from;
        EngineEvent event;
        EngineState to;
        int period;
    };

    // clang-format off
    const Case cases[] = {
        { S::visible,      E::started,         S::visible,      heartbeat },
        { S::visible,      E::pointerIn,       S::visible,      heartbeat },
        { S::visible,      E::pointerLeft,     S::leaving,      frames },
        { S::visible,      E::deactivated,     S::leaving,      frames },
        { S::visible,      E::minimised,       S::visible,      heartbeat },
        { S::visible,      E::restored,        S::visible,      heartbeat },
        { S::visible,      E::pinChanged,      S::visible,      heartbeat },
        { S::visible,      E::shrinkStarts,    S::ghosting,     frames },
        { S::visible,      E::ghostReached,    S::ghost,        look },
        { S::leaving,      E::pointerBack,     S::visible,      heartbeat },
        { S::leaving,      E::activated,       S::visible,      heartbeat },
        { S::leaving,      E::minimised,       S::visible,      heartbeat },
        { S::leaving,      E::shrinkStarts,    S::ghosting,     frames },
        { S::leaving,      E::ghostReached,    S::ghost,        look },
        { S::ghosting,     E::glideStarts,     S::settling,     frames },
        { S::ghosting,     E::ghostReached,    S::ghost,        look },
        { S::ghosting,     E::revealStarts,    S::revealing,    frames },
        { S::ghosting,     E::revealed,        S::visible,      heartbeat },
        { S::settling,     E::ghostReached,    S::ghost,        look },
        { S::settling,     E::revealStarts,    S::revealing,    frames },
        { S::settling,     E::revealed,        S::visible,      heartbeat },
        { S::ghost,        E::pointerFollowed, S::ghost,        look },
        { S::ghost,        E::reappeared,      S::ghost,        look },
        { S::ghost,        E::shiftHeld,       S::ghost,        look },
        { S::ghost,        E::activated,       S::ghost,        frames },
        { S::ghost,        E::pointerOnGhost,  S::hoverPending, hoverLook },
        { S::ghost,        E::glideStarts,     S::settling,     frames },
        { S::ghost,        E::ghostReached,    S::ghost,        look },
        { S::ghost,        E::revealStarts,    S::revealing,    frames },
        { S::ghost,        E::revealed,        S::visible,      heartbeat },
        { S::hoverPending, E::pointerLeft,     S::ghost,        look },
        { S::hoverPending, E::hoverLapsed,     S::ghost,        look },
        { S::hoverPending, E::shiftHeld,       S::ghost,        look },
        { S::hoverPending, E::ghostRequested,  S::ghost,        look },
        { S::hoverPending, E::reappeared,      S::ghost,        look },
        { S::hoverPending, E::revealStarts,    S::revealing,    frames },
        { S::hoverPending, E::revealed,        S::visible,      heartbeat },
        { S::revealing,    E::revealed,        S::visible,      heartbeat },
        { S::revealing,    E::shrinkStarts,    S::ghosting,     frames },
        { S::revealing,    E::ghostReached,    S::ghost,        look },
        { S::visible,      E::dragStarted,     S::visible,      stopped },
        { S::leaving,      E::dragStarted,     S::visible,      stopped },
        { S::ghosting,     E::dragStarted,     S::ghosting,     stopped },
        { S::settling,     E::dragStarted,     S::settling,     stopped },
        { S::ghost,        E::dragStarted,     S::ghost,        stopped },
        { S::hoverPending, E::dragStarted,     S::ghost,        stopped },
        { S::revealing,    E::dragStarted,     S::revealing,    stopped },
        { S::visible,      E::dragEnded,       S::visible,      heartbeat },
        { S::ghosting,     E::dragEnded,       S::ghosting,     heartbeat },
        { S::settling,     E::dragEnded,       S::settling,     heartbeat },
        { S::ghost,        E::dragEnded,       S::ghost,        look },
        { S::revealing,    E::dragEnded,       S::revealing,    heartbeat },
        { S::visible,      E::shutdown,        S::stopped,      stopped },
        { S::leaving,      E::shutdown,        S::stopped,      stopped },
        { S::ghosting,     E::shutdown,        S::stopped,      stopped },
        { S::ghost,        E::shutdown,        S::stopped,      stopped },
        { S::hoverPending, E::shutdown,        S::stopped,      stopped },
        { S::revealing,    E::shutdown,        S::stopped,      stopped },
        { S::settling,     E::shutdown,        S::stopped,      stopped },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Adds the row's state and event as numbers to any failure below, since the checks
        // themselves do not name the row.
        SCOPED_TRACE (testing::Message() << "from " << (int) c.from << ", event " << (int) c.event);
        const auto transition = EngineTransitions::find (c.from, c.event);
        // ASSERT and not EXPECT, because the next lines read through the optional. A missing
        // transition therefore ends the test at that row.
        ASSERT_TRUE (transition.has_value());
        EXPECT_EQ (transition->to, c.to);
        EXPECT_EQ (EngineTransitions::periodOf (transition->timer), c.period);
    }

    // Only a pointer moving in the shown window keeps the running heartbeat.
    EXPECT_EQ (EngineTransitions::find (S::visible, E::pointerIn)->timer, TimerStep::visibleRestKept);
    // Both timer steps have the heartbeat's period, so the table above cannot tell them apart.
    // Only the step itself shows that a pointer coming back during leaving does not keep the
    // running heartbeat.
    EXPECT_EQ (EngineTransitions::find (S::leaving, E::pointerBack)->timer, TimerStep::visibleRest);
}

TEST (EngineTransitionsTest, AnEventThatMeansNothingInAStateHasNoTransition)
{
    // Nothing leads out of stopped, not even started. Being activated is no transition from
    // ghosting or hoverPending either: those states open through revealStarts or revealed.
    const std::pair<EngineState, EngineEvent> none[] = {
        { S::stopped, E::started },          { S::stopped, E::shutdown },       { S::stopped, E::revealStarts },
        { S::revealing, E::pointerOnGhost }, { S::visible, E::pointerOnGhost }, { S::ghost, E::shrinkStarts },
        { S::ghosting, E::shrinkStarts },    { S::settling, E::glideStarts },   { S::leaving, E::pointerLeft },
        { S::visible, E::revealStarts },     { S::ghosting, E::activated },     { S::hoverPending, E::activated },
    };

    // No transition means an empty optional, which differs from one that returns to the same
    // state, such as visible on minimised, because that one still carries a timer step.
    for (const auto& [from, event] : none)
        EXPECT_FALSE (EngineTransitions::find (from, event).has_value())
            << "from " << (int) from << ", event " << (int) event;
}

TEST (EngineTransitionsTest, OnlyTheTimedPhasesHaveADuration)
{
    // The states that can last indefinitely, visible, ghost and stopped, have a duration of 0. The
    // other five end by time, each with its own constant, so a new state needs a row here as well.
    const std::pair<EngineState, double> durations[] = {
        { S::visible, 0.0 },
        { S::leaving, EngineTransitions::leaveDelay },
        { S::ghosting, EngineTransitions::ghostingDuration },
        { S::ghost, 0.0 },
        { S::hoverPending, EngineTransitions::hoverDelay },
        { S::revealing, EngineTransitions::revealDuration },
        { S::settling, EngineTransitions::settleDuration },
        { S::stopped, 0.0 },
    };

    for (const auto& [state, duration] : durations)
        EXPECT_EQ (EngineTransitions::phaseDuration (state), duration) << (int) state;
}

} // namespace
} // namespace VELMOR
