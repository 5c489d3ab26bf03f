/*
 * Checks the rules that decide how a window reacts to being activated, deactivated, hidden and
 * shown again. An ActivationRules object remembers how the window was opened, whether the pointer
 * has been in it, whether it is hidden and why, and since when it waits for the open slot. Callers
 * report events and get back an answer to act on, such as reveal or releaseSlot. Several tests run
 * a chain of calls on one object, where each expectation depends on the calls before it, so their
 * order matters. Times are passed in as plain numbers, so no test has to wait.
 */
#include "engine/ActivationRules.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

TEST (ActivationRulesTest, AWindowLeavesOnDeactivationOnceActivatedOrVisitedAndThePointerIsNotOnIt)
{
    struct Case
    {
        const char* what;
        bool byActivation;
        bool pointerCameIn;
        bool pointerInside;
        bool leaves;
    };

    // How the window was opened makes no difference while the pointer is elsewhere: it leaves.
    // Only a pointer resting on it, as in the third row, keeps it open.
    const Case cases[] = {
        { "opened by the pointer, never in", false, false, false, true },
        { "opened by an activation, pointer elsewhere", true, false, false, true },
        { "opened by an activation, pointer on it", true, false, true, false },
        { "opened by an activation, pointer came in", true, true, false, true },
    };

    for (const auto& c : cases)
    {
        ActivationRules rules;
        rules.opened (c.byActivation);

        if (c.pointerCameIn)
            rules.pointerCameIn();

        EXPECT_EQ (rules.leavesOnDeactivation (c.pointerInside), c.leaves) << c.what;
    }

    // Without a call to opened the window has no reason to leave, even with the pointer elsewhere.
    ActivationRules never;
    EXPECT_FALSE (never.leavesOnDeactivation (false)) << "a window at start, neither activated nor visited";
}

TEST (ActivationRulesTest, AWindowHiddenWhileLeavingForTheKeyboardAloneComesBackUnvisited)
{
    ActivationRules rules;
    rules.opened (true);
    // Leaving marks the window as visited even though the pointer never came in. The hiding below
    // has to take that mark back.
    rules.leavesForDeactivation();
    EXPECT_TRUE (rules.hasPointerBeenIn());

    rules.minimisedNow (true);
    EXPECT_TRUE (rules.isMinimised());
    EXPECT_FALSE (rules.hasPointerBeenIn()) << "the hiding took the keyboard, not the user";

    // A leave the pointer made stays one.
    ActivationRules visited;
    // Opened by the pointer this time, so the same sequence of leaving and hiding must not clear
    // the mark.
    visited.opened (false);
    visited.leavesForDeactivation();
    visited.minimisedNow (true);
    EXPECT_TRUE (visited.hasPointerBeenIn());
}

TEST (ActivationRulesTest, AWindowHiddenForTheShownDesktopComesBackAsItWasUnlessTheUserAskedForIt)
{
    struct Case
    {
        const char* what;
        bool shownBeforeHiding;
        bool shownAfterHiding;
        bool activatedMeanwhile;
        ActivationRules::Restored restored;
    };

    using R = ActivationRules::Restored;
    const Case cases[] = {
        { "minimised by the user", false, false, false, R::byTheUser },
        { "desktop shown, then hidden", true, false, false, R::asItWas },
        { "hidden, then the desktop said so", false, true, false, R::asItWas },
        { "desktop shown, then the user activated it", true, false, true, R::byTheUser },
    };

    for (const auto& c : cases)
    {
        ActivationRules rules;
        // The notice that the desktop is shown can arrive before or after the window is hidden,
        // and both orders must lead to asItWas. An activation in between outweighs it and counts
        // as the user's own wish.
        rules.desktopShownChanged (c.shownBeforeHiding);
        rules.minimisedNow (false);

        if (c.shownAfterHiding)
            rules.desktopShownChanged (true);

        if (c.activatedMeanwhile)
            rules.activated();

        // Asking for the reason also ends the hidden state, so the check of isMinimised has to
        // come second.
        EXPECT_EQ (rules.restored(), c.restored) << c.what;
        EXPECT_FALSE (rules.isMinimised()) << c.what;
    }
}

TEST (ActivationRulesTest, AnActivationWaitsForTheOpenSlotAMomentAtMost)
{
    ActivationRules rules;
    EXPECT_FALSE (rules.isWaitingForSlot());

    rules.waitForSlot (1000.0);
    EXPECT_TRUE (rules.isWaitingForSlot());
    // 999 after the start the wait still runs. At exactly slotWait after it the wait is over, so
    // the limit itself counts as ended.
    EXPECT_FALSE (rules.hasSlotWaitEnded (1999.0));
    EXPECT_TRUE (rules.hasSlotWaitEnded (1000.0 + ActivationRules::slotWait));

    rules.minimisedNow (false);
    EXPECT_FALSE (rules.isWaitingForSlot()) << "a hidden window waits for nothing";
}

TEST (ActivationRulesTest, AnActivationOpensAClosedWindowAndKeepsALeavingOneOpen)
{
    using S = EngineState;
    using A = ActivationRules::Activation;

    struct Case
    {
        EngineState state;
        bool held;
        bool shift;
        ActivationRules::Activation expected;
    };

    // The four closed or closing states are revealed, unless the window is held or Shift is down.
    // A leaving window is still open and only has to stay, while a visible or revealing one needs
    // nothing.
    const Case cases[] = {
        { S::ghost, false, false, A::reveal },      { S::hoverPending, false, false, A::reveal },
        { S::ghosting, false, false, A::reveal },   { S::settling, false, false, A::reveal },
        { S::ghost, false, true, A::nothing },      { S::ghost, true, false, A::nothing },
        { S::leaving, false, false, A::stayOpen },  { S::visible, false, false, A::nothing },
        { S::revealing, false, false, A::nothing }, { S::stopped, false, false, A::nothing },
    };

    for (const auto& c : cases)
    {
        ActivationRules rules;
        // Shift is handed over as a function to call, not as a value.
        EXPECT_EQ (rules.whenActivated (c.state, c.held, [&] { return c.shift; }), c.expected)
            << "state " << (int) c.state << (c.held ? ", held" : "") << (c.shift ? ", Shift" : "");
    }

    // Kept open, a window the pointer had left stays until the pointer has
    // been in it again; one that left for another window leaves with the next.
    ActivationRules visited;
    visited.opened (false);
    EXPECT_EQ (visited.whenActivated (S::leaving, false, [] { return false; }), A::stayOpen);
    EXPECT_FALSE (visited.hasPointerBeenIn());

    ActivationRules unvisited;
    // Opened by an activation and not by the pointer, so staying open does not make it wait for a
    // visit: the next deactivation lets it go.
    unvisited.opened (true);
    EXPECT_EQ (unvisited.whenActivated (S::leaving, false, [] { return false; }), A::stayOpen);
    EXPECT_TRUE (unvisited.leavesOnDeactivation (false));

    ActivationRules hidden;
    // The same ghost that would be revealed in the table above gives nothing once it is hidden.
    hidden.minimisedNow (false);
    EXPECT_EQ (hidden.whenActivated (S::ghost, false, [] { return false; }), A::nothing)
        << "a hidden window waits to be shown";
}

TEST (ActivationRulesTest, HidingReleasesTheOpenSlotAndShowingAgainTakesItBackOrActivates)
{
    using S = EngineState;
    using H = ActivationRules::Hiding;

    ActivationRules rules;
    EXPECT_EQ (rules.whenMinimisedChanged (false, S::visible), H::nothing) << "not hidden: no change";
    // A leaving window still holds the open slot, so hiding it has to free the slot for others. A
    // ghost holds none, which is why hiding it further down gives nothing.
    EXPECT_EQ (rules.whenMinimisedChanged (true, S::leaving), H::releaseSlot);
    EXPECT_EQ (rules.whenMinimisedChanged (true, S::visible), H::nothing) << "already hidden";
    EXPECT_EQ (rules.whenMinimisedChanged (false, S::visible), H::reclaimSlot);
    EXPECT_TRUE (rules.leavesOnDeactivation (false)) << "shown by the user, it stays as after an activation";

    EXPECT_EQ (rules.whenMinimisedChanged (true, S::ghost), H::nothing) << "a ghost holds no slot";
    EXPECT_EQ (rules.whenMinimisedChanged (false, S::ghost), H::activate);

    // Hidden while the desktop was shown, a ghost comes back as it was.
    rules.desktopShownChanged (true);
    EXPECT_EQ (rules.whenMinimisedChanged (true, S::ghost), H::nothing);
    // The desktop is hidden again before the window returns, yet the answer is reappear and not
    // activate: the reason noted when it was hidden still counts.
    rules.desktopShownChanged (false);
    EXPECT_EQ (rules.whenMinimisedChanged (false, S::ghost), H::reappear);

    EXPECT_EQ (rules.whenMinimisedChanged (true, S::stopped), H::nothing);
    EXPECT_FALSE (rules.isMinimised()) << "a stopped engine notes nothing";
}

TEST (ActivationRulesTest, AWaitForTheOpenSlotEndsWhenItsTimeIsUpOrTheWindowIsNoLongerClosed)
{
    using S = EngineState;
    using W = ActivationRules::SlotWait;

    ActivationRules rules;
    EXPECT_EQ (rules.whenSlotWaits (0.0, S::ghost, false), W::none);

    rules.waitForSlot (1000.0);
    // 500 into the wait a retry is due and the wait goes on. The next call, at the same time but
    // with the window held, ends it, so it has to be started again below.
    EXPECT_EQ (rules.whenSlotWaits (1500.0, S::ghost, false), W::tryAgain);
    EXPECT_EQ (rules.whenSlotWaits (1500.0, S::ghost, true), W::none) << "the user took the window";
    EXPECT_FALSE (rules.isWaitingForSlot());

    rules.waitForSlot (1000.0);
    EXPECT_EQ (rules.whenSlotWaits (1500.0, S::visible, false), W::none) << "opened meanwhile";

    rules.waitForSlot (1000.0);
    // The end of the wait is reported once. The call after it finds no wait and answers none.
    EXPECT_EQ (rules.whenSlotWaits (1000.0 + ActivationRules::slotWait, S::ghost, false), W::over);
    EXPECT_EQ (rules.whenSlotWaits (3000.0, S::ghost, false), W::none);

    // Another window activated: nothing waits, and a window held still never leaves.
    rules.opened (true);
    rules.waitForSlot (1000.0);
    // The held window does not leave, but the deactivation still cancels its wait. Once it is no
    // longer held, the same call lets it leave.
    EXPECT_FALSE (rules.whenDeactivated (true, [] { return false; }));
    EXPECT_FALSE (rules.isWaitingForSlot());
    EXPECT_TRUE (rules.whenDeactivated (false, [] { return false; }));
    EXPECT_FALSE (rules.whenDeactivated (false, [] { return true; })) << "the pointer is on it";
}

} // namespace
} // namespace VELMOR
