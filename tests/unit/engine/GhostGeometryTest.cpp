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

TEST (GhostGeometryTest, AWindowIsKeptOffPanelsButMayStayOffAnEdgeWithout)
{
    const Rect display{ 0, 0, 1280, 720 };

    struct Case
    {
        const char* what;
        Rect r, workArea, expected;
    };

    const Case cases[]{
        { "no panel: unchanged, even off the screen", { -300, 500, 420, 620 }, display, { -300, 500, 420, 620 } },
        { "on a top panel", { 100, 10, 420, 620 }, { 0, 32, 1280, 688 }, { 100, 32, 420, 620 } },
        { "below the screen with only a top panel",
          { 100, 400, 420, 620 },
          { 0, 32, 1280, 688 },
          { 100, 400, 420, 620 } },
        { "on a bottom panel", { 100, 400, 420, 620 }, { 0, 0, 1280, 680 }, { 100, 60, 420, 620 } },
        { "taller than the work area: the top edge inside",
          { 100, 50, 420, 700 },
          { 0, 32, 1280, 648 },
          { 100, 32, 420, 700 } },
        { "on a left panel, partly off the screen",
          { -100, 50, 420, 620 },
          { 48, 0, 1232, 720 },
          { 48, 50, 420, 620 } },
        { "on a right panel", { 1000, 50, 210, 310 }, { 0, 0, 1200, 720 }, { 990, 50, 210, 310 } },
        { "touching a panel is not on it", { 100, 32, 210, 310 }, { 0, 32, 1280, 688 }, { 100, 32, 210, 310 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GhostGeometry::keptOffPanels (c.r, display, c.workArea), c.expected) << c.what;
}

TEST (GhostGeometryTest, WhereTheWindowManagerPutsAWindowNarrowsTheAllowedArea)
{
    const Rect allowed{ 0, 0, 1920, 1080 };

    struct Case
    {
        const char* what;
        Rect asked, actual, expected;
    };

    const Case cases[]{
        { "pushed down off a top panel", { 205, 0, 210, 310 }, { 205, 32, 210, 310 }, { 0, 32, 1920, 1048 } },
        { "pushed up off a bottom panel", { 205, 800, 210, 310 }, { 205, 730, 210, 310 }, { 0, 0, 1920, 1040 } },
        { "pushed left", { 1800, 10, 210, 310 }, { 1660, 10, 210, 310 }, { 0, 0, 1870, 1080 } },
        { "pushed right", { 0, 10, 210, 310 }, { 48, 10, 210, 310 }, { 48, 0, 1872, 1080 } },
        { "put where asked", { 205, 0, 210, 310 }, { 205, 0, 210, 310 }, allowed },
        { "laid out at another size", { 205, 0, 210, 310 }, { 0, 0, 960, 1080 }, allowed },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GhostGeometry::allowedAfterMove (allowed, c.asked, c.actual), c.expected) << c.what;

    // A limit that would leave less room than the window needs is not taken.
    EXPECT_EQ (GhostGeometry::allowedAfterMove ({ 0, 32, 1920, 1048 }, { 205, 900, 210, 310 }, { 205, 10, 210, 310 }),
               Rect (0, 32, 1920, 1048));
}

} // namespace
} // namespace VELMOR
