#include "occupancy/CollisionResolver.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Rect = juce::Rectangle<int>;

constexpr int gap = 12;

struct ResolverCase
{
    const char* name;
    Rect preferred;
    std::vector<Rect> occupied;
    Rect area;
    Rect expectedBounds;
    bool expectedMoved;
    bool expectedOverlapping;
};

std::ostream& operator<< (std::ostream& os, const ResolverCase& c)
{
    return os << c.name;
}

class CollisionResolverCases : public ::testing::TestWithParam<ResolverCase>
{
};

TEST_P (CollisionResolverCases, ResolvesAsExpected)
{
    const auto& c = GetParam();
    const auto result = CollisionResolver::nearestAvailable (c.preferred, c.occupied, c.area, gap);

    EXPECT_EQ (result.bounds, c.expectedBounds) << result.bounds.toString();
    EXPECT_EQ (result.moved, c.expectedMoved);
    EXPECT_EQ (result.overlapping, c.expectedOverlapping);
}

const Rect screen{ 0, 0, 1000, 1000 };

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Table,
    CollisionResolverCases,
    ::testing::Values (
        // Nothing occupied: the preferred rectangle, fitted into the area.
        ResolverCase { "FreeInsideArea", { 100, 100, 50, 50 }, {}, screen, { 100, 100, 50, 50 }, false, false },
        ResolverCase { "FreePartlyOutsideIsPulledIn", { 980, -10, 50, 50 }, {}, screen, { 950, 0, 50, 50 }, true, false },
        ResolverCase { "OversizeIsCutToTheAreaAtItsOrigin", { 300, 400, 1200, 1100 }, {}, { 10, 20, 1000, 1000 }, { 10, 20, 1000, 1000 }, true, false },
        ResolverCase { "OversizeWidthOnlyStillCountsAsMoved", { 10, 20, 1200, 50 }, { { 500, 500, 10, 10 } }, { 10, 20, 1000, 1000 }, { 10, 20, 1000, 50 }, true, false },

        // The worked example: all four side candidates are 62 pixels away and
        // the left one comes first.
        ResolverCase { "WorkedExampleLeftWins", { 100, 100, 50, 50 }, { { 100, 100, 50, 50 } }, screen, { 38, 100, 50, 50 }, true, false },

        // The gap is exactly 12 pixels: free. One pixel less: blocked, and the
        // left side candidate one pixel away wins.
        ResolverCase { "ExactGapOnTheRightIsFree", { 100, 100, 50, 50 }, { { 162, 100, 50, 50 } }, screen, { 100, 100, 50, 50 }, false, false },
        ResolverCase { "ExactGapBelowIsFree", { 100, 100, 50, 50 }, { { 100, 162, 50, 50 } }, screen, { 100, 100, 50, 50 }, false, false },
        ResolverCase { "ElevenPixelGapMovesAway", { 100, 100, 50, 50 }, { { 161, 100, 50, 50 } }, screen, { 99, 100, 50, 50 }, true, false },

        // A rectangle of zero width never blocks...
        ResolverCase { "ZeroWidthOccupiedNeverBlocks", { 100, 100, 50, 50 }, { { 120, 100, 0, 50 } }, screen, { 100, 100, 50, 50 }, false, false },
        // ...but still offers its eight candidates: listed first, its left side
        // (224 - 50 - 12 = 162) ties with the worked example's 62 and wins.
        ResolverCase { "ZeroWidthOccupiedStillAddsCandidates", { 100, 100, 50, 50 }, { { 224, 100, 0, 50 }, { 100, 100, 50, 50 } }, screen, { 162, 100, 50, 50 }, true, false },

        // The left side candidate (-62) falls outside the area and is fitted
        // back onto the blocked origin; the right one (62) wins.
        ResolverCase { "OutsideCandidateIsFittedBackIn", { 0, 100, 50, 50 }, { { 0, 100, 50, 50 } }, screen, { 62, 100, 50, 50 }, true, false },

        // One rectangle covers the whole area: every candidate overlaps it
        // equally, and the preferred one is nearest.
        ResolverCase { "CoveredAreaKeepsPreferred", { 40, 40, 20, 20 }, { { 0, 0, 100, 100 } }, { 0, 0, 100, 100 }, { 40, 40, 20, 20 }, false, true },
        // Same, with a second rectangle on the preferred place: the least
        // overlap (400) is found away from it. The side candidates of the
        // second rectangle overlap that little too, but the grid places
        // (32, 16), (48, 16), (16, 32), (64, 32)... lie nearer, all at the same
        // distance, and the earliest of them wins.
        ResolverCase { "CoveredAreaLeastOverlapThenNearestThenEarliest", { 40, 40, 20, 20 }, { { 0, 0, 100, 100 }, { 40, 40, 20, 20 } }, { 0, 0, 100, 100 }, { 32, 16, 20, 20 }, true, true }));
// clang-format on

TEST (CollisionResolverTest, ResultKeepsTheGapToEveryOccupiedRectangle)
{
    // A crowded row of windows: whatever wins must be free of all of them.
    const std::vector<Rect> occupied{
        { 0, 0, 300, 300 }, { 310, 0, 300, 300 }, { 620, 0, 300, 300 }, { 0, 310, 920, 200 }
    };
    const Rect preferred{ 350, 100, 200, 150 };
    const Rect area{ 0, 0, 1920, 1080 };

    const auto result = CollisionResolver::nearestAvailable (preferred, occupied, area, gap);

    EXPECT_TRUE (result.moved);
    EXPECT_FALSE (result.overlapping);
    EXPECT_TRUE (area.contains (result.bounds));
    EXPECT_EQ (result.bounds.getWidth(), 200);
    EXPECT_EQ (result.bounds.getHeight(), 150);

    for (const auto& o : occupied)
        EXPECT_FALSE (result.bounds.expanded (gap).intersects (o)) << o.toString();
}

//==============================================================================
TEST (CollisionResolverSettledPlace, StaysWhereItIsUnlessThatIsBlockedOrClearlyBettered)
{
    const Rect area{ 0, 0, 1000, 1000 };

    // Free where it is: stays (pulled inside the area if it was not).
    auto result = CollisionResolver::settledPlace ({ 100, 100, 50, 50 }, { { 300, 300, 50, 50 } }, area, gap);
    EXPECT_EQ (result.bounds, Rect (100, 100, 50, 50));
    EXPECT_FALSE (result.moved);

    // Blocked with a free place elsewhere: the nearest free place, as for a new ghost.
    result = CollisionResolver::settledPlace ({ 100, 100, 50, 50 }, { { 100, 100, 50, 50 } }, area, gap);
    EXPECT_EQ (result.bounds, Rect (38, 100, 50, 50));
    EXPECT_TRUE (result.moved);
    EXPECT_FALSE (result.overlapping);

    // No free place (a wall covers the area): wholly on another ghost, it
    // goes where the overlap is halved, beside it.
    const Rect strip{ 0, 0, 300, 100 };
    const Rect here{ 100, 0, 100, 100 };
    result = CollisionResolver::settledPlace (here, { strip, here }, strip, gap);
    EXPECT_EQ (result.bounds, Rect (0, 0, 100, 100));
    EXPECT_TRUE (result.moved);
    EXPECT_TRUE (result.overlapping);

    // Partly on another ghost, with nowhere much better: it stays, where the
    // least-overlap search from here would take it elsewhere.
    const std::vector<Rect> others{ strip, { 80, 0, 40, 100 } };
    EXPECT_EQ (CollisionResolver::nearestAvailable (here, others, strip, gap).bounds, Rect (128, 0, 100, 100));
    result = CollisionResolver::settledPlace (here, others, strip, gap);
    EXPECT_EQ (result.bounds, here);
    EXPECT_FALSE (result.moved);
    EXPECT_TRUE (result.overlapping);
}

/** Ghosts placed one after another from one place, as a global ghost command
    leaves them, then checked in turn, each from where it stands, until a
    whole round moves none. Returns the number of rounds that moved one, or
    -1 when the crowd still moves after maximumRounds.
*/
int roundsUntilRest (int copies, std::vector<Rect>& ghosts)
{
    const Rect area{ 0, 0, 1920, 1080 };
    const Rect first{ 205, 255, 210, 310 };
    constexpr int maximumRounds = 40;

    ghosts.clear();

    for (int i = 0; i < copies; ++i)
        ghosts.push_back (CollisionResolver::nearestAvailable (first, ghosts, area, gap).bounds);

    for (int round = 0; round < maximumRounds; ++round)
    {
        bool anyMoved = false;

        for (size_t i = 0; i < ghosts.size(); ++i)
        {
            auto others = ghosts;
            others.erase (others.begin() + static_cast<std::ptrdiff_t> (i));
            const auto result = CollisionResolver::settledPlace (ghosts[i], others, area, gap);

            if (result.bounds != ghosts[i])
            {
                ghosts[i] = result.bounds;
                anyMoved = true;
            }
        }

        if (! anyMoved)
            return round;
    }

    return -1;
}

TEST (CollisionResolverSettledPlace, MoreGhostsThanRoomComeToRestWithinAFewRounds)
{
    for (const auto copies : { 20, 32, 40 })
    {
        std::vector<Rect> ghosts;
        const auto rounds = roundsUntilRest (copies, ghosts);

        EXPECT_GE (rounds, 0) << copies << " ghosts never came to rest";
        EXPECT_LE (rounds, 4) << copies << " ghosts";

        for (const auto& g : ghosts)
            EXPECT_TRUE (Rect (0, 0, 1920, 1080).contains (g)) << g.toString();
    }
}

TEST (CollisionResolverOpeningPlace, AWindowOpensBesideOpenWindowsOrOverThoseThatStepAside)
{
    const Rect area{ 0, 0, 1920, 1080 };
    const Rect saved{ 750, 230, 420, 620 };

    // Four windows side by side leave no room for a fifth anywhere.
    std::vector<Rect> full;

    for (const auto x : { 0, 440, 880, 1320 })
        full.push_back ({ x, 0, 420, 620 });

    struct Case
    {
        const char* what;
        Rect preferred;
        std::vector<Rect> open, pinned;
        Rect expected;
        bool moved, overlapping;
    };

    // clang-format off
    const Case cases[]{
        { "alone: its place as it is, even part off the screen",
          { 1700, 800, 420, 620 }, {}, {}, { 1700, 800, 420, 620 }, false, false },
        { "a window near it but not under it: it stays",
          { 100, 100, 420, 620 }, { { 525, 100, 420, 620 } }, {}, { 100, 100, 420, 620 }, false, false },
        { "on another window: beside it, a gap apart",
          saved, { saved }, {}, { 318, 230, 420, 620 }, true, false },
        { "on a pinned window: beside it too",
          saved, {}, { saved }, { 318, 230, 420, 620 }, true, false },
        { "between two windows: the free side",
          saved, { saved, { 300, 230, 420, 620 } }, {}, { 1182, 230, 420, 620 }, true, false },
        { "a screen full of windows: its own place, over those that step aside",
          saved, full, {}, saved, false, false },
        { "a screen full with a pinned one under it: clear of the pinned one",
          { 900, 100, 420, 620 }, { full[0], full[1], full[3] }, { full[2] }, { 1312, 100, 420, 620 }, true, false },
        { "a screen full of pinned windows: the least covered place",
          saved, {}, full, { 1500, 460, 420, 620 }, true, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = CollisionResolver::openingPlace (c.preferred, c.open, c.pinned, area, gap);

        EXPECT_EQ (result.bounds, c.expected) << result.bounds.toString();
        EXPECT_EQ (result.moved, c.moved);
        EXPECT_EQ (result.overlapping, c.overlapping);

        if (result.moved && ! result.overlapping)
        {
            EXPECT_TRUE (area.contains (result.bounds));

            for (const auto& pinned : c.pinned)
                EXPECT_FALSE (result.bounds.expanded (gap - 1).intersects (pinned));
        }
    }
}

} // namespace
} // namespace VELMOR
