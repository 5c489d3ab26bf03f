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

} // namespace
} // namespace VELMOR
