#include "FakeWindowHost.h"

#include "engine/PointerWatch.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Point = juce::Point<int>;

TEST (PointerWatchTest, AGhostLooksAsOftenAsTheFollowedPointerCouldReachIt)
{
    const juce::Rectangle<int> ghost{ 1000, 100, 200, 300 };

    struct Case
    {
        const char* what;
        Point pointer;
        double sinceMotion;
        int period;
    };

    const Case cases[] = {
        { "next to it", { 990, 200 }, 0.0, PointerWatch::quickestLookPeriod },
        { "400 px away", { 600, 200 }, 0.0, 100 },
        { "across the screen", { 0, 1000 }, 0.0, PointerWatch::longestLookPeriod },
        { "next to it, resting", { 990, 200 }, PointerWatch::restTime, PointerWatch::longestLookPeriod },
    };

    for (const auto& c : cases)
    {
        PointerWatch watch;
        watch.follow (c.pointer, 1000.0);
        EXPECT_EQ (watch.nextLookIn (ghost, 1000.0 + c.sinceMotion), c.period) << c.what;
    }
}

TEST (PointerWatchTest, ALookCountsMotionFromTheLastLookAndFromTheAnchor)
{
    PointerWatch watch;
    watch.anchorAt ({ 50, 50 });
    watch.follow ({ 50, 50 }, 0.0);

    watch.look ({ 50, 50 }, 300.0);
    EXPECT_FALSE (watch.hasMoved());
    EXPECT_TRUE (watch.isResting (300.0)) << "it has not moved since it was followed";

    watch.look ({ 60, 50 }, 400.0);
    EXPECT_TRUE (watch.hasMoved());
    EXPECT_FALSE (watch.isResting (500.0));
    EXPECT_EQ (watch.lastSeen(), Point (60, 50));

    // Back on the anchor, it still moved; a new anchor forgets that.
    watch.look ({ 50, 50 }, 450.0);
    EXPECT_TRUE (watch.hasMoved());
    watch.anchorAt ({ 50, 50 });
    EXPECT_FALSE (watch.hasMoved());
}

TEST (PointerWatchTest, AHoverRestsWhereThePointerStopsAndACrossingBackIsBelievedOnce)
{
    PointerWatch watch;
    watch.hoverRestsAt ({ 10, 10 });
    EXPECT_FALSE (watch.hoverMovedTo ({ 10, 10 }));
    EXPECT_TRUE (watch.hoverMovedTo ({ 11, 10 }));
    EXPECT_FALSE (watch.hoverMovedTo ({ 11, 10 }));

    EXPECT_FALSE (watch.cameBackWhereItLeft ({ 300, 300 })) << "it never left an open window";
    watch.leftOpenWindowAt ({ 300, 300 });
    EXPECT_FALSE (watch.cameBackWhereItLeft ({ 301, 300 }));
    EXPECT_TRUE (watch.cameBackWhereItLeft ({ 300, 300 }));
    EXPECT_FALSE (watch.cameBackWhereItLeft ({ 300, 300 }));
}

TEST (PointerWatchTest, AGhostAtRestAsksTheWindowNothingAndAMovedPointerOnItMayStartAHover)
{
    test::FakeWindowHost window;
    window.bounds = { 100, 100, 200, 100 };
    window.pointer = { 500, 500 };
    window.reportsCoverWindow = true;
    window.reportsPointerMotion = true;

    PointerWatch watch;
    watch.anchorAt ({ 500, 500 });
    watch.follow ({ 500, 500 }, 0.0);

    // Resting off the ghost: the window tells of its next motion instead.
    EXPECT_EQ (watch.lookFromGhost (window, PointerWatch::restTime), std::nullopt);
    EXPECT_TRUE (window.watchingPointerMotion);
    EXPECT_FALSE (watch.isFollowing());

    // Not followed, with reports covering the window, the ghost does not look.
    window.pointer = { 150, 150 };
    EXPECT_EQ (watch.lookFromGhost (window, 400.0), std::nullopt);
    EXPECT_FALSE (watch.isFollowing());

    // Followed again, on the ghost, only where the window's reports have it too.
    watch.follow ({ 500, 500 }, 400.0);
    EXPECT_EQ (watch.lookFromGhost (window, 416.0), std::nullopt) << "a pointer the user may not see";
    window.reportedOver = true;
    EXPECT_EQ (watch.lookFromGhost (window, 432.0), Point (150, 150));

    // A pointer on the anchor never moved.
    PointerWatch anchored;
    anchored.anchorAt ({ 150, 150 });
    anchored.follow ({ 150, 150 }, 0.0);
    EXPECT_EQ (anchored.lookFromGhost (window, 16.0), std::nullopt);
}

TEST (PointerWatchTest, ThePointerEnteringTheWindowSaysWhatTheEngineDoesInEachState)
{
    using S = EngineState;
    using E = PointerWatch::Entry;

    test::FakeWindowHost window;
    window.bounds = { 100, 100, 200, 100 };
    window.pointer = { 150, 150 };

    PointerWatch watch;
    watch.anchorAt ({ 150, 150 });
    watch.ghostingStartsAt ({ 150, 150 });
    watch.hoverRestsAt ({ 150, 150 });

    EXPECT_EQ (watch.whenEntered (S::visible, { 150, 150 }, false, window), E::cameIn);
    EXPECT_EQ (watch.whenEntered (S::leaving, { 150, 150 }, false, window), E::cameBack);
    EXPECT_EQ (watch.whenEntered (S::revealing, { 150, 150 }, false, window), E::nothing);
    EXPECT_EQ (watch.whenEntered (S::ghost, { 150, 150 }, true, window), E::shiftOverride);
    EXPECT_EQ (watch.whenEntered (S::hoverPending, { 160, 150 }, true, window), E::shiftOverride);
    EXPECT_EQ (watch.whenEntered (S::settling, { 160, 150 }, true, window), E::nothing);

    EXPECT_EQ (watch.whenEntered (S::ghost, { 150, 150 }, false, window), E::nothing) << "on the anchor";
    EXPECT_EQ (watch.whenEntered (S::ghosting, { 150, 150 }, false, window), E::nothing) << "where it began";
    EXPECT_EQ (watch.whenEntered (S::hoverPending, { 150, 150 }, false, window), E::nothing) << "still resting";

    // Reported elsewhere, but the X server still has it on the anchor.
    EXPECT_EQ (watch.whenEntered (S::ghost, { 160, 150 }, false, window), E::nothing);
    EXPECT_FALSE (watch.hasMoved());

    window.pointer = { 160, 150 };
    EXPECT_EQ (watch.whenEntered (S::ghost, { 160, 150 }, false, window), E::hover);
    EXPECT_TRUE (watch.hasMoved());
    EXPECT_EQ (watch.whenEntered (S::ghosting, { 160, 150 }, false, window), E::reveal);
    EXPECT_EQ (watch.whenEntered (S::hoverPending, { 160, 150 }, false, window), E::hoverMoved);
}

} // namespace
} // namespace VELMOR
