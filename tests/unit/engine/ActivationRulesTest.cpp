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

    ActivationRules never;
    EXPECT_FALSE (never.leavesOnDeactivation (false)) << "a window at start, neither activated nor visited";
}

TEST (ActivationRulesTest, AWindowHiddenWhileLeavingForTheKeyboardAloneComesBackUnvisited)
{
    ActivationRules rules;
    rules.opened (true);
    rules.leavesForDeactivation();
    EXPECT_TRUE (rules.hasPointerBeenIn());

    rules.minimisedNow (true);
    EXPECT_TRUE (rules.isMinimised());
    EXPECT_FALSE (rules.hasPointerBeenIn()) << "the hiding took the keyboard, not the user";

    // A leave the pointer made stays one.
    ActivationRules visited;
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
        rules.desktopShownChanged (c.shownBeforeHiding);
        rules.minimisedNow (false);

        if (c.shownAfterHiding)
            rules.desktopShownChanged (true);

        if (c.activatedMeanwhile)
            rules.activated();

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
    EXPECT_FALSE (rules.hasSlotWaitEnded (1999.0));
    EXPECT_TRUE (rules.hasSlotWaitEnded (1000.0 + ActivationRules::slotWait));

    rules.minimisedNow (false);
    EXPECT_FALSE (rules.isWaitingForSlot()) << "a hidden window waits for nothing";
}

} // namespace
} // namespace VELMOR
