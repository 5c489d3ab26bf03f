#include "engine/GhostGeometry.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Rect = juce::Rectangle<int>;

TEST (GhostGeometryTest, GhostKeepsProportionsUnlessTheMinimumSizeForcesALargerScale)
{
    struct Case
    {
        Rect window;
        double scale;
        ApplicationDescriptor::Size minimum;
        Rect expected;
    };

    const Case cases[]{
        { { 100, 100, 420, 620 }, 0.5, { 64, 48 }, { 205, 255, 210, 310 } },
        // 64/420 beats 0.1 and 48/620: 64 × round (620 · 64/420) = 64 × 94.
        { { 100, 100, 420, 620 }, 0.1, { 64, 48 }, { 278, 363, 64, 94 } },
        // Halves round as juce::roundToInt does (to even): 210.5 → 210, 310.5 → 310.
        { { 0, 0, 421, 621 }, 0.5, { 64, 48 }, { 105, 155, 210, 310 } },
        // A minimum below 2 counts as 1; a side below 2 becomes 1.
        { { 10, 10, 3, 3 }, 0.1, { 0, 1 }, { 11, 11, 1, 1 } },
        { { 50, 50, 0, 620 }, 0.5, { 64, 48 }, {} },
        { { 50, 50, 420, -1 }, 0.5, { 64, 48 }, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GhostGeometry::ghostOf (c.window, c.scale, c.minimum), c.expected) << c.window.toString();
}

TEST (GhostGeometryTest, SettingsPanelIsAtLeast640By580CentredAndKeptInTheWorkArea)
{
    const Rect area{ 0, 25, 1440, 875 };

    EXPECT_EQ (GhostGeometry::settingsPanelFor ({ 100, 100, 420, 620 }, area), Rect (0, 100, 640, 620));
    EXPECT_EQ (GhostGeometry::settingsPanelFor ({ 1300, 0, 420, 620 }, area), Rect (800, 25, 640, 620));
    EXPECT_EQ (GhostGeometry::settingsPanelFor ({ 100, 100, 900, 1000 }, area), Rect (100, 25, 900, 875));
}

TEST (GhostGeometryTest, EasingCurvesAtChosenTimes)
{
    struct Case
    {
        double t, ghosting, smooth;
    };

    const Case cases[]{
        { -1.0, 0.0, 0.0 },           { 0.0, 0.0, 0.0 }, { 0.25, 0.015625, 0.15625 }, { 0.5, 0.1875, 0.5 },
        { 0.75, 0.6328125, 0.84375 }, { 1.0, 1.0, 1.0 }, { 3.0, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (GhostGeometry::ghostingEase (c.t), c.ghosting) << c.t;
        EXPECT_DOUBLE_EQ (GhostGeometry::smoothStep (c.t), c.smooth) << c.t;
    }
}

TEST (GhostGeometryTest, AnimationFramesRoundToTheNearestPixel)
{
    const Rect window{ 100, 100, 420, 620 };
    const auto start = GhostGeometry::animationStart (window);
    EXPECT_EQ (start, Rect (109, 113, 403, 595));

    // The shrinking window stays centred on its first frame.
    const Rect ghostSized{ 205, 255, 210, 310 };
    EXPECT_EQ (GhostGeometry::shrinkFrame (start, ghostSized, 0.0), start);
    EXPECT_EQ (GhostGeometry::shrinkFrame (start, ghostSized, 0.1875), Rect (127, 139, 367, 542));
    EXPECT_EQ (GhostGeometry::shrinkFrame (start, ghostSized, 1.0), ghostSized);

    EXPECT_EQ (GhostGeometry::glideFrame (ghostSized, window, 0.15625), Rect (189, 231, 243, 358));
    EXPECT_EQ (GhostGeometry::glideFrame (ghostSized, window, 1.0), window);
}

} // namespace
} // namespace VELMOR
