/*
 * Drives the engine through its states (visible, leaving, ghosting, ghost, hoverPending,
 * revealing, stopped) on a simulated clock and compares state, timer period, window bounds and
 * saved settings after the events. Control usually runs from startEngine through a pointer or
 * request event to tickAfter or runFor, which let time pass and make the engine look again. A bare
 * assignment to host.pointer is noticed at a later look, while pointAt and pointerLeft can change
 * the state with no tick between. The fake host records bounds, face and calls; otherCopy competes
 * for the one open slot. Tests that loop over cases drop the engine and the other copies after
 * each pass, because a slot still held would decide the next one.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <functional>

namespace VELMOR::test
{
namespace
{

// The resting ghost is half the window's size about the same centre: 100 + 420 / 2 and 205 + 210 /
// 2 are both 310, and both rectangles are centred on y = 410. A pointer at the window's centre is
// therefore also inside the ghost.
const Rect window{ 100, 100, 420, 620 };
const Rect ghost{ 205, 255, 210, 310 };
// Clear of both rectangles. The ghost's nearest corner, 415, 565, is 1385 px away across and 435
// px down, about 1452 px in all; the transition table derives a look period from that distance.
const juce::Point<int> outside{ 1800, 1000 };

using EngineStateMachineTest = EngineFixture;

// Each row starts in the state the row before it left, so rows can't be moved or removed on their
// own, and one wrong transition usually makes the later rows fail too.
TEST_F (EngineStateMachineTest, WalksTheTransitionTableWithItsTimerPeriods)
{
    startEngine();
    EXPECT_EQ (host.bounds, window);
    EXPECT_EQ (host.face, "application");

    // One row of the table: the action runs first, then the state and the timer period are
    // compared with the expected ones.
    struct Step
    {
        const char* what;
        std::function<void()> action;
        EngineState state;
        int period;
    };

    // A ghost looks at a pointer that moves far from it only as often as the
    // pointer could have come onto it.
    const auto lookFromOutside =
        juce::jlimit (RestSchedule::ghostPeriod, PointerWatch::longestLookPeriod,
                      juce::roundToInt (outside.getDistanceFrom (ghost.getConstrainedPoint (outside)) /
                                        PointerWatch::fastestPointerSpeed));

    const std::vector<Step> steps{
        { "started", [] {}, EngineState::visible, RestSchedule::visiblePeriod },
        { "pointer outside before it ever entered: stays",
          [&]
          {
              // A whole second outside, five times the 200 ms that later turns the window into a
              // ghost, changes nothing, because the pointer has not been inside yet.
              host.pointer = outside;
              runFor (1000, 250);
          },
          EngineState::visible, RestSchedule::visiblePeriod },
        { "pointer enters", [&] { pointAt (window.getCentre()); }, EngineState::visible, RestSchedule::visiblePeriod },
        { "tick finds it gone",
          [&]
          {
              host.pointer = outside;
              tickAfter (250);
          },
          EngineState::leaving, 16 },
        { "back inside within the delay",
          [&]
          {
              // Only 16 ms of the leave delay have passed, so the return cancels it. The next row
              // has to start the delay afresh, which is why its full 200 ms are counted again.
              host.pointer = window.getCentre();
              tickAfter (16);
          },
          EngineState::visible, RestSchedule::visiblePeriod },
        { "pointerLeft",
          [&]
          {
              host.pointer = outside;
              engine->pointerLeft();
          },
          EngineState::leaving, 16 },
        { "199 ms later", [&] { tickAfter (199); }, EngineState::leaving, 16 },
        { "200 ms later", [&] { tickAfter (1); }, EngineState::ghosting, 16 },
        { "shrunk, ghost already at its target, the window manager's answer awaited",
          [&] { runFor (EngineTransitions::ghostingDuration); }, EngineState::ghost, RestSchedule::busyPeriod },
        { "pointer resting elsewhere", [&] { runFor (200, 33); }, EngineState::ghost, lookFromOutside },
        { "pointer moves onto the ghost",
          [&]
          {
              host.pointer = ghost.getCentre();
              // This tick notices the pointer and starts the hover delay. The next two rows add
              // 100 and 30 ms: still pending at 100, revealing at 130.
              tickAfter (33);
          },
          EngineState::hoverPending, EngineTransitions::hoverLookPeriod },
        { "hover delay runs", [&] { tickAfter (100); }, EngineState::hoverPending, EngineTransitions::hoverLookPeriod },
        { "hover delay over, slot free", [&] { tickAfter (30); }, EngineState::revealing, 16 },
        { "grown back, pointer inside: at rest", [&] { runFor (EngineTransitions::revealDuration); },
          EngineState::visible, RestSchedule::visiblePeriod },
    };

    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (state(), step.state) << step.what;
        EXPECT_EQ (period(), step.period) << step.what;
    }

    EXPECT_EQ (host.bounds, window);
    EXPECT_EQ (host.face, "application");
}

TEST_F (EngineStateMachineTest, APointerRestingOnAGhostOpensItOnceAnotherCopyLetsTheOpenSlotGo)
{
    // The window system reports the pointer's motion: at rest elsewhere the
    // ghost would not look at it; resting on the ghost, it still does.
    host.reportsPointerMotion = true;
    // The engine holds the slot until it ghosts, so the other copy makes its claim only after
    // ghostTheWindow.
    startEngine();
    ghostTheWindow();

    auto& other = otherCopy();
    other.claimVisible ({ 1200, 100, 420, 620 }, false);

    pointAt (host.bounds.getCentre() + juce::Point<int> (4, 4));
    // Far longer than the hover delay, so the ghost stays closed because the slot is taken and not
    // because time was too short.
    runFor (1500.0);
    ASSERT_EQ (state(), EngineState::ghost) << "the other copy holds the open slot";
    EXPECT_LE (period(), PointerWatch::longestLookPeriod);

    other.releaseAll();
    // The pointer does not move again after the slot is freed. The time allowed is one longest
    // wait for a look, then the full hover delay and the growth, with 64 ms to spare.
    runFor (PointerWatch::longestLookPeriod + EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64.0);
    EXPECT_EQ (state(), EngineState::visible);
}

// Fifteen moves of 2 px carry the pointer from 30 px left of the ghost's centre to the centre
// itself. A delay counted from the first contact would end too early, measured from the moment the
// pointer rests.
TEST_F (EngineStateMachineTest, TheHoverDelayCountsFromWhereThePointerComesToRestAndEndsOnTime)
{
    startEngine();
    ghostTheWindow();

    // Onto the ghost, and on across it for 60 ms before it rests.
    const auto start = ghost.getCentre() - juce::Point<int> (30, 0);
    pointAt (start);
    ASSERT_EQ (state(), EngineState::hoverPending);

    for (int step = 1; step <= 15; ++step)
    {
        host.pointer = start + juce::Point<int> (2 * step, 0);
        tickAfter (EngineTransitions::hoverLookPeriod);
        ASSERT_EQ (state(), EngineState::hoverPending) << "still moving, step " << step;
    }

    const auto restedAt = now;

    // Ticking at the period the engine itself asks for makes the test sensitive to a timer set too
    // long. The limit of twice the delay ends the loop if the ghost never opens.
    while (state() == EngineState::hoverPending && now - restedAt < 2 * EngineTransitions::hoverDelay)
        tickAfter (period());

    EXPECT_EQ (state(), EngineState::revealing);
    EXPECT_GE (now - restedAt, EngineTransitions::hoverDelay);
    EXPECT_LE (now - restedAt, EngineTransitions::hoverDelay + 1.0)
        << "the growth starts on the delay, not at a later tick";
}

TEST_F (EngineStateMachineTest, AWindowGrownToItsFullSizeShowsTheCalculatorAtOnce)
{
    startEngine();
    const auto full = host.bounds;
    ghostTheWindow();

    pointAt (host.bounds.getCentre() + juce::Point<int> (4, 4));

    // The cap of 40 frames keeps a reveal that never finishes from hanging the test; the state
    // check after the loop then fails.
    for (int frame = 0; frame < 40 && state() != EngineState::visible; ++frame)
    {
        tickAfter (RestSchedule::busyPeriod);

        // The test is on the bounds and not the state, since the window may have its full size in
        // a frame before the engine counts as visible.
        if (host.bounds == full)
            EXPECT_EQ (host.face, "application") << "frame " << frame;
    }

    EXPECT_EQ (state(), EngineState::visible);
}

// Four ways to lose a hover that is already pending. Each must lead back to the resting ghost, at
// its own bounds and with its timer looking at the pointer again.
TEST_F (EngineStateMachineTest, HoverEndsInTheGhostWhenThePointerGoesTheSlotIsTakenOrShiftIsHeld)
{
    struct Case
    {
        const char* what;
        std::function<void()> during;
        std::function<void()> after;
    };

    // An empty second function means that the event alone must end the hover, without a tick. The
    // lambdas reach the engine through the fixture when they run, so they act on the engine
    // started for their own case.
    const Case cases[]{
        { "pointerLeft", [&] { engine->pointerLeft(); }, {} },
        { "pointer gone at the tick", [&] { host.pointer = outside; }, [&] { tickAfter (16); } },
        { "another copy visible",
          [&] {
              otherCopy().claimVisible ({ 900, 100, 420, 620 }, false);
          },
          [&] { tickAfter (EngineTransitions::hoverDelay); } },
        { "Shift held", [&] { shift = true; }, [&] { tickAfter (16); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startEngine();
        ghostTheWindow();
        pointAt (ghost.getCentre());
        ASSERT_EQ (state(), EngineState::hoverPending);

        c.during();

        // Calling an empty std::function throws, so the case without a follow-up is skipped here.
        if (c.after)
            c.after();

        EXPECT_EQ (state(), EngineState::ghost);
        EXPECT_GE (period(), RestSchedule::ghostPeriod) << "the ghost looks at the pointer again";
        EXPECT_LE (period(), PointerWatch::longestLookPeriod);
        EXPECT_EQ (host.bounds, ghost);

        engine.reset();
        others.clear();
        shift = false;
    }
}

// The sizes follow from the curves, about the fixed centre 310, 410. Halfway through the shrink
// the eased value is 0.1875, so the width is 403.2 - 193.2 × 0.1875, rounded to 367, and the
// snapshot's alpha is 1 - 0.1875 = 0.8125.
TEST_F (EngineStateMachineTest, AnimationFramesFollowTheirCurvesAndFades)
{
    startEngine();
    pointAt (window.getCentre());
    host.pointer = outside;
    engine->pointerLeft();
    tickAfter (EngineTransitions::leaveDelay);
    ASSERT_EQ (state(), EngineState::ghosting);

    // The first frame is the window shrunk to 0.96, showing the snapshot.
    EXPECT_EQ (host.bounds, Rect (109, 113, 403, 595));
    EXPECT_TRUE (host.lastImageValid);
    EXPECT_FLOAT_EQ (host.lastImageAlpha, 1.0f);

    tickAfter (130); // halfway: ease 0.1875
    EXPECT_EQ (host.bounds, Rect (127, 139, 367, 542));
    EXPECT_FLOAT_EQ (host.lastImageAlpha, 0.8125f);
    EXPECT_FLOAT_EQ (host.lastFrameAlpha, 1.0f);

    tickAfter (130);
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (host.bounds, ghost);
    EXPECT_EQ (host.face, "ghost");
    EXPECT_EQ (host.lastLabel, "Calculator");

    host.pointer = ghost.getCentre();
    tickAfter (33);
    tickAfter (EngineTransitions::hoverDelay);
    ASSERT_EQ (state(), EngineState::revealing);

    // A quarter of the 130 ms growth: 3 × 0.25² - 2 × 0.25³ = 0.15625. The width is 210 + 210 ×
    // 0.15625, rounded to 243, and the frame's alpha is 1 - 0.15625 = 0.84375. The remaining 97.5
    // ms complete the growth.
    tickAfter (32.5); // a quarter: smoothstep 0.15625
    EXPECT_EQ (host.bounds, Rect (189, 231, 243, 358));
    EXPECT_FALSE (host.lastImageValid);
    EXPECT_FLOAT_EQ (host.lastFrameAlpha, 0.84375f);

    tickAfter (97.5);
    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, window);
}

// The save is due 180 ms after the last change. The changes are 100 ms apart, so a delay that
// still ran from the first one would save 80 ms after the second, well within the 179 ms checked.
TEST_F (EngineStateMachineTest, TwoPlacementChangesCauseOneSaveAfterTheSecond)
{
    startEngine();
    const auto settingsFile = access().store().getFile();

    host.bounds = { 300, 100, 420, 620 };
    engine->windowBoundsChanged();
    advance (100);
    host.bounds = { 400, 150, 420, 620 };
    engine->windowBoundsChanged();
    // With the file deleted, its mere existence shows that a save has happened since. The same is
    // done again below to catch a second save.
    ASSERT_TRUE (settingsFile.deleteFile());

    tickAfter (179);
    EXPECT_FALSE (settingsFile.existsAsFile()) << "saved before the delay after the second change";

    tickAfter (1);
    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_EQ (access().store().load().visible.bounds, Rect (400, 150, 420, 620));

    ASSERT_TRUE (settingsFile.deleteFile());
    runFor (1000, 250);
    EXPECT_FALSE (settingsFile.existsAsFile()) << "saved twice";
}

TEST_F (EngineStateMachineTest, AfterADragOnlyTheHeartbeatRunsForTheQuietPeriod)
{
    startEngine();
    pointAt (window.getCentre());

    engine->dragStarted();
    // A period of 0 means the timer is stopped for as long as the drag lasts.
    EXPECT_EQ (period(), 0);
    host.bounds = { 500, 200, 420, 620 };
    engine->windowBoundsChanged();
    // The pointer is already outside the dropped window, so only the quiet period keeps the next
    // look from starting to leave. It ends between the two checks, at 340 and 360 ms after the
    // drop.
    host.pointer = outside;

    const auto settingsFile = access().store().getFile();
    ASSERT_TRUE (settingsFile.deleteFile());
    engine->dragEnded();
    EXPECT_TRUE (settingsFile.existsAsFile()) << "the drop is saved at once";
    EXPECT_EQ (period(), RestSchedule::visiblePeriod);

    tickAfter (340);
    EXPECT_EQ (state(), EngineState::visible) << "the leave check rests during the quiet period";

    tickAfter (20);
    EXPECT_EQ (state(), EngineState::leaving);

    // The pointer report itself is not held back by the quiet period.
    pointAt ({ 600, 300 });
    // The pointer at 600, 300 lies inside the window dropped at 500, 200. No tick separates the
    // end of this drag from the report, so the change to leaving can come only from pointerLeft.
    engine->dragStarted();
    engine->dragEnded();
    host.pointer = outside;
    engine->pointerLeft();
    EXPECT_EQ (state(), EngineState::leaving);
}

TEST_F (EngineStateMachineTest, ShiftKeepsTheGhostClosedUntilThePointerMovesAfterRelease)
{
    startEngine();
    ghostTheWindow();

    shift = true;
    pointAt (ghost.getCentre());
    EXPECT_EQ (state(), EngineState::ghost);
    runFor (500, 33);
    EXPECT_EQ (state(), EngineState::ghost);

    shift = false;
    // Half a second is several hover delays, so a release that armed the hover by itself would
    // have opened the ghost by now. Below, a move of a single pixel is enough to arm it.
    runFor (500, 33);
    EXPECT_EQ (state(), EngineState::ghost) << "released, but the pointer has not moved";

    host.pointer += { 1, 0 };
    tickAfter (33);
    EXPECT_EQ (state(), EngineState::hoverPending);
}

TEST_F (EngineStateMachineTest, AGhostAppearingUnderARestingPointerStaysClosed)
{
    startEngine();
    pointAt (window.getCentre());
    // The pointer is set before the request, so this is the position from which a later move has
    // to differ. It lies inside the ghost, and a check for "inside" alone would open it.
    host.pointer = ghost.getCentre();
    engine->requestGhost();
    runFor (EngineTransitions::ghostingDuration + 16);
    ASSERT_EQ (state(), EngineState::ghost);

    // Inside the ghost, but where it was when the ghost started.
    runFor (1000, 33);
    EXPECT_EQ (state(), EngineState::ghost);
}

TEST_F (EngineStateMachineTest, AGhostAppearingUnderAPointerWarpedThereJustBeforeStaysClosed)
{
    startEngine();
    pointAt (window.getCentre());

    // A program warps the pointer onto the ghost's place; the window system
    // still answers from its reading from before, which it renews later.
    host.keptReading = host.pointer;
    host.pointer = ghost.getCentre() + juce::Point<int> (40, 60);
    engine->requestGhost();
    runFor (EngineTransitions::ghostingDuration + 16);
    ASSERT_EQ (state(), EngineState::ghost);

    // From here the host answers 350, 470 instead of the kept 310, 410. Both points are inside the
    // ghost, and the jump between the readings must not pass for a movement by the user.
    host.keptReading.reset();
    runFor (3000, 33);
    EXPECT_EQ (state(), EngineState::ghost);
}

TEST_F (EngineStateMachineTest, WithoutAnimationNoTimedPhaseIsEntered)
{
    startEngine();
    setAnimation (false);

    // The states are sampled after the event and after each tick, so a phase that began and ended
    // within one tick would not appear here.
    std::vector<EngineState> seen;
    const auto record = [&] { seen.push_back (state()); };

    enterAndLeave();
    record();

    // Twenty ticks of 16 ms make 320 ms, enough for the 200 ms leave delay; the twelve ticks
    // further down make 192 ms, enough for the 130 ms hover delay.
    for (int i = 0; i < 20; ++i)
    {
        tickAfter (16);
        record();
    }

    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (host.bounds, ghost);

    host.pointer = ghost.getCentre();

    for (int i = 0; i < 12; ++i)
    {
        tickAfter (16);
        record();
    }

    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.bounds, window);

    for (const auto s : seen)
        EXPECT_TRUE (s != EngineState::ghosting && s != EngineState::revealing && s != EngineState::settling);
}

// Coming back while the window still shrinks skips the hover delay, but not the rule that one copy
// at a time is open: with the slot taken, the shrink runs on to its end.
TEST_F (EngineStateMachineTest, ReEnteringTheShrinkingGhostRevealsAtOnceUnlessAnotherCopyIsVisible)
{
    for (const bool otherVisible : { false, true })
    {
        SCOPED_TRACE (otherVisible ? "another copy visible" : "slot free");
        startEngine();

        if (otherVisible)
            otherCopy().claimVisible ({ 900, 100, 420, 620 }, false);

        enterAndLeave();
        tickAfter (EngineTransitions::leaveDelay);
        tickAfter (100);
        ASSERT_EQ (state(), EngineState::ghosting);

        pointAt (host.bounds.getCentre());
        EXPECT_EQ (state(), otherVisible ? EngineState::ghosting : EngineState::revealing);

        // Long enough for either outcome, so the same wait serves the reveal and the completed
        // ghost.
        runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration);
        EXPECT_EQ (state(), otherVisible ? EngineState::ghost : EngineState::visible);
        EXPECT_EQ (host.bounds, otherVisible ? ghost : window);

        engine.reset();
        others.clear();
    }
}

TEST_F (EngineStateMachineTest, TheHostHearsOfEachPointerRevealAndEachGhostingBeforeTheWindowMoves)
{
    const auto recorded = [&] (const juce::String& call)
    { return std::count (host.calls.begin(), host.calls.end(), call); };
    // Compares the first record of each call. The later one is matched by its beginning, and a
    // call that was never recorded counts as the end of the list: a missing first call gives
    // false, a missing later one does not.
    const auto before = [&] (const juce::String& call, const juce::String& later)
    {
        const auto first = std::find (host.calls.begin(), host.calls.end(), call);
        const auto next = std::find_if (host.calls.begin(), host.calls.end(),
                                        [&] (const juce::String& c) { return c.startsWith (later); });
        return first < next;
    };

    startEngine();
    host.calls.clear();
    ghostTheWindow();
    EXPECT_EQ (recorded ("windowGhosting"), 1);
    EXPECT_TRUE (before ("windowGhosting", "setWindowBounds"));

    host.calls.clear();
    engine->requestGhost();
    otherCopy().claimVisible ({ 900, 100, 420, 620 }, false);
    pointAt (ghost.getCentre());
    runFor (EngineTransitions::hoverDelay + 32);
    EXPECT_EQ (state(), EngineState::ghost) << "another copy holds the visible slot";
    EXPECT_TRUE (host.calls.empty()) << "neither an ignored request nor a refused hover reaches the host";

    others.clear();
    pointAt (ghost.getCentre() + juce::Point<int> (3, 3));
    runFor (EngineTransitions::hoverDelay + 16);
    ASSERT_EQ (state(), EngineState::revealing);
    EXPECT_EQ (recorded ("windowRevealing userPointer"), 1);
    EXPECT_TRUE (before ("windowRevealing userPointer", "setWindowBounds"));

    // A reveal turned back is a ghosting like any other.
    host.calls.clear();
    engine->requestGhost();
    EXPECT_EQ (recorded ("windowGhosting"), 1);
    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    ASSERT_EQ (state(), EngineState::ghost);

    // The pointer coming back into the shrinking window is the user's too.
    engine.reset();
    startEngine();
    enterAndLeave();
    tickAfter (EngineTransitions::leaveDelay);
    tickAfter (100);
    ASSERT_EQ (state(), EngineState::ghosting);
    host.calls.clear();
    pointAt (host.bounds.getCentre());
    EXPECT_EQ (state(), EngineState::revealing);
    // Being the very first record after the clear, the announcement precedes every other call to
    // the host, including the first move of the window.
    EXPECT_EQ (host.calls.front(), "windowRevealing userPointer");
}

// Requests a ghost in three phases: while growing, while the hover is pending and while already
// shrinking. The window's saved rectangle must stay the full one throughout, or the next reveal
// would open at the size of a passing frame.
TEST_F (EngineStateMachineTest, AGhostRequestMidWayNeverSavesAHalfAnimatedWindow)
{
    startEngine();
    ghostTheWindow();

    // Turned back while growing: ghosts again from the half-grown window but
    // keeps the full window's rectangle.
    host.pointer = ghost.getCentre();
    tickAfter (33);
    tickAfter (EngineTransitions::hoverDelay);
    // 60 of the growth's 130 ms, so the bounds lie strictly between ghost and window; the
    // assertion below makes sure of it before the request is made.
    tickAfter (60);
    ASSERT_EQ (state(), EngineState::revealing);
    ASSERT_NE (host.bounds, window);

    engine->requestGhost();
    EXPECT_EQ (state(), EngineState::ghosting);
    EXPECT_EQ (access().visibleBounds(), window);
    EXPECT_EQ (access().persistentState().visible.bounds, window);

    runFor (EngineTransitions::ghostingDuration + EngineTransitions::settleDuration + 32);
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (host.bounds, ghost);
    EXPECT_EQ (access().store().load().visible.bounds, window);

    // Waiting for the hover delay: the ghost stays a ghost.
    host.pointer += { 3, 3 };
    tickAfter (33);
    ASSERT_EQ (state(), EngineState::hoverPending);
    engine->requestGhost();
    EXPECT_EQ (state(), EngineState::ghost);
    EXPECT_EQ (period(), 33);

    // Shrinking already: the request changes nothing.
    host.pointer = outside;
    engine->shutdown();
    engine.reset();
    startEngine();
    pointAt (window.getCentre());
    engine->requestGhost();
    tickAfter (100);
    // The frame is kept to show that a second request neither restarts the shrink nor jumps ahead
    // in it.
    const auto frame = host.bounds;
    engine->requestGhost();
    EXPECT_EQ (state(), EngineState::ghosting);
    EXPECT_EQ (host.bounds, frame);
    EXPECT_EQ (access().persistentState().visible.bounds, window);
}

TEST_F (EngineStateMachineTest, ShutdownSavesThePlacementAndLeavesBothFiles)
{
    startEngine();
    auto& registry = access().registry();
    // An open copy has a row in both files: the open slot it holds and the place reserved for its
    // ghost. Shutdown has to remove both, or other copies would go on seeing them.
    EXPECT_EQ (registry.readEntries (registry.visibleFile).size(), 1u);
    EXPECT_EQ (registry.readEntries (registry.ghostFile).size(), 1u);

    ghostTheWindow();
    // The move is not reported through windowBoundsChanged, so the saved ghost position shows that
    // shutdown reads the bounds from the host itself.
    host.bounds = { 700, 300, 210, 310 };
    engine->shutdown();

    EXPECT_EQ (state(), EngineState::stopped);
    EXPECT_EQ (period(), 0);
    EXPECT_TRUE (registry.readEntries (registry.visibleFile).empty());
    EXPECT_TRUE (registry.readEntries (registry.ghostFile).empty());
    EXPECT_EQ (access().store().load().ghost.bounds, Rect (700, 300, 210, 310));

    // Nothing moves a stopped engine.
    host.calls.clear();
    // The point lies inside the ghost at 700, 300, where a running engine could start a hover. The
    // second shutdown shows that repeating it makes no further call to the host.
    engine->pointerEntered ({ 800, 400 });
    engine->requestGhost();
    engine->shutdown();
    EXPECT_TRUE (host.calls.empty());
}

} // namespace
} // namespace VELMOR::test
