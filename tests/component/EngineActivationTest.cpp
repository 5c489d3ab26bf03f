// The window answers what the user does with it through the window manager:
// activating it from a task bar or a switcher, the focus going elsewhere,
// minimising and restoring it.

#include "EngineFixture.h"

#include <algorithm>

namespace VELMOR::test
{
namespace
{

class EngineActivationTest : public EngineFixture
{
protected:
    bool revealedBy (const juce::String& cause) const
    {
        return std::find (host.calls.begin(), host.calls.end(), "windowRevealing " + cause) != host.calls.end();
    }

    size_t visibleRows()
    {
        auto& registry = access().registry();
        return registry.readEntries (registry.visibleFile).size();
    }

    /** A ghost, the pointer resting far away from it. */
    void ghostWithPointerAway()
    {
        startEngine();
        ghostTheWindow();
        host.pointer = { 1800, 1000 };
        host.calls.clear();
    }
};

TEST_F (EngineActivationTest, AnActivatedGhostOpensAndStaysOpenUntilThePointerHasBeenInAndLeft)
{
    ghostWithPointerAway();

    engine->windowActivated();
    runFor (EngineTransitions::revealDuration + 32.0);

    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_TRUE (revealedBy ("activation"));
    EXPECT_EQ (visibleRows(), 1u);

    // The pointer never came: the window waits for it.
    runFor (3000.0, 250.0);
    EXPECT_EQ (state(), EngineState::visible);

    enterAndLeave();
    runFor (EngineTransitions::leaveDelay + 32.0);
    EXPECT_EQ (state(), EngineState::ghosting);
}

TEST_F (EngineActivationTest, TheFocusGoingElsewhereGhostsAWindowOpenedByActivation)
{
    ghostWithPointerAway();
    engine->windowActivated();
    runFor (EngineTransitions::revealDuration + 32.0);
    ASSERT_EQ (state(), EngineState::visible);

    engine->windowDeactivated();
    runFor (EngineTransitions::leaveDelay + 32.0);
    EXPECT_EQ (state(), EngineState::ghosting);
}

TEST_F (EngineActivationTest, TheFocusGoingElsewhereLeavesAWindowThePointerIsOn)
{
    ghostWithPointerAway();
    engine->windowActivated();
    runFor (EngineTransitions::revealDuration + 32.0);

    pointAt (host.bounds.getCentre());
    engine->windowDeactivated();
    runFor (1000.0);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActivationTest, AFirstWindowTheUserNeverEnteredStaysWhenTheFocusGoes)
{
    startEngine();
    host.pointer = { 1800, 1000 };

    engine->windowDeactivated();
    runFor (1000.0);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActivationTest, AnActivationWaitsBrieflyForTheOpenSlotThenGivesUp)
{
    struct Case
    {
        const char* name;
        double otherClosesAfter; // ms; negative: never
        EngineState expected;
    };

    const Case cases[] = {
        { "the other copy ghosts at once", 200.0, EngineState::visible },
        { "the other copy stays open", -1.0, EngineState::ghost },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TearDown();
        ghostWithPointerAway();

        auto& other = otherCopy();
        other.claimVisible ({ 1200, 100, 420, 620 }, false);

        engine->windowActivated();
        tickAfter (16.0);
        EXPECT_EQ (state(), EngineState::ghost);

        if (c.otherClosesAfter >= 0.0)
        {
            runFor (c.otherClosesAfter);
            other.releaseAll();
        }

        runFor (ActivationRules::slotWait + EngineTransitions::revealDuration + 64.0);
        EXPECT_EQ (state(), c.expected);

        // Given up, the ghost is back at its own pace, no longer in a hurry.
        if (c.expected == EngineState::ghost)
            EXPECT_GE (period(), RestSchedule::ghostPeriod);
    }
}

TEST_F (EngineActivationTest, ShiftKeepsAnActivatedGhostClosed)
{
    ghostWithPointerAway();
    shift = true;

    engine->windowActivated();
    runFor (500.0);
    EXPECT_EQ (state(), EngineState::ghost);
}

TEST_F (EngineActivationTest, AMinimisedWindowHoldsNoSlotDoesNotGhostAndOpensWhenRestored)
{
    startEngine();
    enterAndLeave();
    ASSERT_EQ (state(), EngineState::leaving);

    engine->windowMinimisedChanged (true);
    runFor (2000.0);

    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (visibleRows(), 0u);

    engine->windowMinimisedChanged (false);
    runFor (2000.0);

    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (visibleRows(), 1u);
    EXPECT_EQ (host.face, "application");
}

TEST_F (EngineActivationTest, ARestoredGhostOpens)
{
    ghostWithPointerAway();

    engine->windowMinimisedChanged (true);
    runFor (500.0);
    EXPECT_EQ (state(), EngineState::ghost);

    engine->windowMinimisedChanged (false);
    runFor (EngineTransitions::revealDuration + 32.0);
    EXPECT_EQ (state(), EngineState::visible);
}

/** "Show desktop" as a window manager that minimises every window does it:
    the desktop said shown before or after the window is hidden, and said
    shown no more before or after it is restored (both orders are seen).
    The window manager takes the keyboard away first: said before the
    desktop is said shown, that reaches the engine as a deactivation.
*/
struct ShownDesktopOrder
{
    bool saidBeforeHiding;
    bool saidBeforeRestoring;
};

class ShowDesktopTest : public EngineActivationTest, public ::testing::WithParamInterface<ShownDesktopOrder>
{
protected:
    void showDesktop()
    {
        const auto order = GetParam();

        if (order.saidBeforeHiding)
            engine->desktopShownChanged (true);
        else
            engine->windowDeactivated();

        engine->windowMinimisedChanged (true);

        if (! order.saidBeforeHiding)
            engine->desktopShownChanged (true);

        runFor (500.0);
    }

    void showDesktopNoMore()
    {
        const auto order = GetParam();

        if (order.saidBeforeRestoring)
            engine->desktopShownChanged (false);

        engine->windowMinimisedChanged (false);

        if (! order.saidBeforeRestoring)
            engine->desktopShownChanged (false);
    }
};

TEST_P (ShowDesktopTest, AGhostComesBackAGhostAndOpensOnceThePointerMovesOntoIt)
{
    ghostWithPointerAway();
    const auto ghost = host.bounds;

    for (int cycle = 0; cycle < 2; ++cycle)
    {
        showDesktop();
        showDesktopNoMore();
        runFor (2000.0);

        EXPECT_EQ (state(), EngineState::ghost) << "cycle " << cycle;
        EXPECT_EQ (host.bounds, ghost);
        EXPECT_FALSE (revealedBy ("activation"));
        EXPECT_EQ (visibleRows(), 0u);
    }

    pointAt (ghost.getCentre());
    runFor (100.0);
    pointAt (ghost.getCentre() + juce::Point<int> (3, 2));
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64.0);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_P (ShowDesktopTest, AnOpenWindowComesBackOpenHoldingTheOpenSlot)
{
    startEngine();
    host.pointer = { 1800, 1000 };
    ASSERT_EQ (visibleRows(), 1u);

    showDesktop();
    EXPECT_EQ (visibleRows(), 0u);

    showDesktopNoMore();
    runFor (3000.0, 250.0);

    EXPECT_EQ (state(), EngineState::visible);
    EXPECT_EQ (host.face, "application");
    EXPECT_EQ (visibleRows(), 1u);
}

TEST_P (ShowDesktopTest, AWindowOpenedFromTheTaskBarComesBackOpen)
{
    ghostWithPointerAway();
    engine->windowActivated();
    runFor (EngineTransitions::revealDuration + 32.0);
    ASSERT_EQ (state(), EngineState::visible);

    for (int cycle = 0; cycle < 2; ++cycle)
    {
        showDesktop();
        showDesktopNoMore();
        runFor (3000.0, 250.0);

        EXPECT_EQ (state(), EngineState::visible) << "cycle " << cycle;
        EXPECT_EQ (visibleRows(), 1u) << "cycle " << cycle;
    }

    // Still the user's to ghost, by working elsewhere.
    engine->windowDeactivated();
    runFor (EngineTransitions::leaveDelay + 32.0);
    EXPECT_EQ (state(), EngineState::ghosting);
}

TEST_P (ShowDesktopTest, AGhostTheUserActivatesWhileTheDesktopIsShownOpensWhenRestored)
{
    ghostWithPointerAway();

    showDesktop();
    engine->windowActivated(); // a task bar's button, say
    showDesktopNoMore();
    runFor (EngineTransitions::revealDuration + 32.0);

    EXPECT_EQ (state(), EngineState::visible);
}

INSTANTIATE_TEST_SUITE_P (Orders, ShowDesktopTest,
                          ::testing::Values (ShownDesktopOrder{ false, false }, ShownDesktopOrder{ false, true },
                                             ShownDesktopOrder{ true, false }, ShownDesktopOrder{ true, true }));

TEST_F (EngineActivationTest, AGhostRestoredAfterTheDesktopWasShownAndHiddenAgainIsTheUsersToOpen)
{
    // Minimised by the user, while the desktop is not being shown.
    ghostWithPointerAway();
    engine->desktopShownChanged (true);
    engine->desktopShownChanged (false);

    engine->windowMinimisedChanged (true);
    runFor (500.0);
    engine->windowMinimisedChanged (false);
    runFor (EngineTransitions::revealDuration + 32.0);

    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActivationTest, AGhostShownAgainUnderTheRestingPointerOpensOnlyOnceThePointerMoves)
{
    ghostWithPointerAway();
    const auto ghost = host.bounds;

    // Its desktop comes back with the pointer already resting on it.
    host.pointer = ghost.getCentre();
    engine->windowReappeared();
    pointAt (ghost.getCentre());
    runFor (500.0);
    EXPECT_EQ (state(), EngineState::ghost);

    pointAt (ghost.getCentre() + juce::Point<int> (3, 2));
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64.0);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActivationTest, WhereThePointerReportsCoverTheGhostAPositionInsideAloneOpensNothing)
{
    // A shell's overview drawn over the ghost: the X server still names the
    // ghost under the pointer, but sends it no crossing and no motion.
    host.reportsCoverWindow = true;
    ghostWithPointerAway();
    const auto ghost = host.bounds;

    host.pointer = ghost.getCentre();
    runFor (300.0);
    host.pointer = ghost.getCentre() + juce::Point<int> (5, 5);
    runFor (500.0);
    EXPECT_EQ (state(), EngineState::ghost);

    pointAt (ghost.getCentre() + juce::Point<int> (6, 5));
    runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64.0);
    EXPECT_EQ (state(), EngineState::visible);
}

TEST_F (EngineActivationTest, APointerThatCrossesBackWhereItLeftTheOpenWindowReopensIt)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Point<int>)> comesBack;
        EngineState expected;
    };

    const Case cases[] = {
        { "a crossing where the position is kept (Xwayland): the compositor had the pointer",
          [this] (juce::Point<int> p) { engine->pointerCrossedIn (p); }, EngineState::visible },
        { "the window's own report: a ghost that came under a resting pointer",
          [this] (juce::Point<int> p) { engine->pointerEntered (p); }, EngineState::ghost },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        host.insideByCrossing.reset();
        startEngine();

        // The pointer rests on the keys; the compositor takes it (an
        // overview) and the X server keeps its position.
        const auto resting = host.bounds.getCentre();
        pointAt (resting);
        host.insideByCrossing = false;
        engine->pointerLeft();
        runFor (EngineTransitions::leaveDelay + EngineTransitions::ghostingDuration +
                EngineTransitions::settleDuration + 64.0);
        ASSERT_EQ (state(), EngineState::ghost);
        ASSERT_TRUE (host.bounds.contains (resting));

        // The window shrinking under the kept position reports it too: no news.
        engine->pointerEntered (resting);
        runFor (200.0);
        ASSERT_EQ (state(), EngineState::ghost);

        // The overview closes: the pointer crosses back in where it was.
        host.insideByCrossing = true;
        c.comesBack (resting);
        runFor (EngineTransitions::hoverDelay + EngineTransitions::revealDuration + 64.0);
        EXPECT_EQ (state(), c.expected);
    }
}

} // namespace
} // namespace VELMOR::test
