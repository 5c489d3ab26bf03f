/*
 * Pins down the settings model: the defaults, how normalised corrects values, how a placement
 * records its display, and how a saved rectangle is brought back onto the displays present now.
 * Everything works on values in memory, with display lists made up by the tests. Recovery builds
 * on the display lookup: the rectangle picks a display by overlap, and that display's user area
 * then limits its size and position. The expected rectangles follow from that area and a margin of
 * 32.
 */
#include "persistence/SettingsStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace VELMOR
{
namespace
{

// The total area takes in the whole display, the user area what is left beside things such as a
// menu bar.
DisplayList singleDisplay (juce::Rectangle<int> total, juce::Rectangle<int> user)
{
    return DisplayList ({ { total, user, 1.0 } });
}

// Sets the bounds and the valid flag and leaves the display fields at their defaults.
SavedPlacement validPlacement (juce::Rectangle<int> bounds)
{
    SavedPlacement placement;
    placement.bounds = bounds;
    placement.valid = true;
    return placement;
}

TEST (SettingsNormalisation, ClampsRangedFieldsAndKeepsValuesInside)
{
    // The ranges are 0.1 to 0.8 for ghostScale, 1 to 5 for borderWidth and 8 to 28 for
    // labelFontSize. So 4.0 is too large for the first, fits the second and is too small for the
    // third. NaN, which has no order, ends at the upper bound of all three.
    struct Case
    {
        double in, ghostScale, borderWidth, labelFontSize;
    };

    // One input value fed to all three ranged fields.
    const Case cases[]{
        { 0.05, 0.1, 1.0, 8.0 },
        { 0.95, 0.8, 1.0, 8.0 },
        { 0.0, 0.1, 1.0, 8.0 },
        { 7.5, 0.8, 5.0, 8.0 },
        { 4.0, 0.8, 4.0, 8.0 },
        { 40.0, 0.8, 5.0, 28.0 },
        { 12.0, 0.8, 5.0, 12.0 },
        { 0.3, 0.3, 1.0, 8.0 },
        { std::numeric_limits<double>::infinity(), 0.8, 5.0, 28.0 },
        { -std::numeric_limits<double>::infinity(), 0.1, 1.0, 8.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.8, 5.0, 28.0 },
    };

    for (const auto& c : cases)
    {
        Settings s;
        s.ghostScale = s.borderWidth = s.labelFontSize = c.in;
        const auto n = normalised (s);
        EXPECT_EQ (n.ghostScale, c.ghostScale) << c.in;
        EXPECT_EQ (n.borderWidth, c.borderWidth) << c.in;
        EXPECT_EQ (n.labelFontSize, c.labelFontSize) << c.in;
    }
}

TEST (SettingsNormalisation, ForcesSaturationBrightnessAndBorderOnly)
{
    Settings s;
    s.colorSaturation = 0.3;
    s.colorBrightness = 2.0;
    // With border and label both off a ghost would have neither, so normalising turns the border
    // back on.
    s.borderEnabled = false;
    s.labelEnabled = false;
    s.pinned = true;
    s.darkTheme = false;
    s.animationEnabled = false;
    s.baseColour = juce::Colour (0x01020304u);

    const auto n = normalised (s);
    EXPECT_EQ (n.colorSaturation, 1.0);
    EXPECT_EQ (n.colorBrightness, 1.0);
    EXPECT_TRUE (n.borderEnabled);
    EXPECT_FALSE (n.labelEnabled);
    EXPECT_TRUE (n.pinned);
    EXPECT_FALSE (n.darkTheme);
    EXPECT_FALSE (n.animationEnabled);
    EXPECT_EQ (n.baseColour.getARGB(), 0x01020304u);

    // Changes s, where borderEnabled is still false, and not the normalised copy.
    s.labelEnabled = true;
    EXPECT_FALSE (normalised (s).borderEnabled) << "a label alone is a valid ghost";
}

TEST (SettingsModel, DefaultsAreTheBaseline)
{
    const Settings s;
    EXPECT_EQ (s.ghostScale, 0.5);
    EXPECT_EQ (s.borderWidth, 2.0);
    EXPECT_TRUE (s.borderEnabled);
    EXPECT_TRUE (s.labelEnabled);
    EXPECT_EQ (s.labelFontSize, 12.0);
    EXPECT_TRUE (s.animationEnabled);
    EXPECT_FALSE (s.pinned);
    EXPECT_TRUE (s.darkTheme);
    EXPECT_EQ (s.baseColour.getARGB(), 0xE659C7FFu);
    // The defaults lie inside the ranges, so normalising them changes nothing.
    EXPECT_EQ (normalised (s), s);

    const PersistentState state;
    EXPECT_FALSE (state.visible.valid);
    EXPECT_FALSE (state.ghost.valid);
    EXPECT_EQ (state.ghost.displayScale, 1.0);
}

TEST (PlacementCapture, RecordsTheDisplayUnderTheRectangle)
{
    const DisplayList displays ({ { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, 1.0 },
                                  { { 1920, 0, 2560, 1440 }, { 1920, 0, 2560, 1440 }, 2.0 } });

    // The rectangle reaches from x 1800 to 2220: 120 pixels of its width lie on the first display
    // and 300 on the second. The second is recorded, while the bounds are kept as given.
    const auto onSecond = capturePlacement ({ 1800, 100, 420, 620 }, displays);
    EXPECT_TRUE (onSecond.valid);
    EXPECT_EQ (onSecond.bounds, juce::Rectangle<int> (1800, 100, 420, 620));
    EXPECT_EQ (onSecond.displayBounds, juce::Rectangle<int> (1920, 0, 2560, 1440));
    EXPECT_EQ (onSecond.displayScale, 2.0);

    EXPECT_FALSE (capturePlacement ({ 10, 10, 0, 50 }, displays).valid);
    EXPECT_FALSE (capturePlacement ({ 10, 10, 50, -1 }, displays).valid);

    // With no display the placement is still valid, and the display fields keep their defaults.
    const auto noDisplay = capturePlacement ({ 10, 10, 50, 50 }, DisplayList());
    EXPECT_TRUE (noDisplay.valid);
    EXPECT_EQ (noDisplay.displayBounds, juce::Rectangle<int>());
    EXPECT_EQ (noDisplay.displayScale, 1.0);
}

TEST (DisplayLookup, LargestOverlapWinsAndTheLaterDisplayWinsTies)
{
    const DisplayList displays ({ { { 0, 0, 1000, 800 }, { 0, 0, 1000, 800 }, 1.0 },
                                  { { 1000, 0, 1000, 800 }, { 1000, 30, 1000, 770 }, 1.0 } });

    // The lookup returns a pointer to an element of the list, so the result is usable only while
    // the list lives.
    EXPECT_EQ (displays.displayFor ({ 100, 100, 400, 300 }), &displays.all()[0]);
    // From x 700 to 1100: 300 pixels wide on the first display, 100 on the second.
    EXPECT_EQ (displays.displayFor ({ 700, 100, 400, 300 }), &displays.all()[0]);
    EXPECT_EQ (displays.displayFor ({ 800, 100, 400, 300 }), &displays.all()[1]) << "equal overlap";
    // No overlap with either display is a tie at zero, which the later one wins too.
    EXPECT_EQ (displays.displayFor ({ -5000, -5000, 10, 10 }), &displays.all()[1]) << "on no display";
    EXPECT_EQ (DisplayList().displayFor ({ 0, 0, 10, 10 }), nullptr);

    // The result is the user area, which starts at y 30, and not the total area.
    EXPECT_EQ (displays.workAreaFor ({ 1500, 10, 10, 10 }, {}), juce::Rectangle<int> (1000, 30, 1000, 770));
    EXPECT_EQ (DisplayList().workAreaFor ({ 1500, 10, 10, 10 }, { 0, 0, 1920, 1080 }),
               juce::Rectangle<int> (0, 0, 1920, 1080));
}

TEST (RecoverToDisplays, KeepsTheWindowReachableOnAUserAreaBelowAMenuBar)
{
    const auto displays = singleDisplay ({ 0, 0, 1440, 900 }, { 0, 25, 1440, 875 });
    const juce::Rectangle<int> fallback{ 100, 100, 420, 620 };

    struct Case
    {
        juce::Rectangle<int> saved, expected;
    };

    // At least 32 pixels of the width stay on the user area, so x runs from 32 - 420 = -388 to
    // 1440 - 32 = 1408. The top edge may not rise above the area, so y runs from 25 to 900 - 32 =
    // 868. A size larger than the area is first cut to 1440 by 875.
    const Case cases[]{
        { { -500, 10, 420, 620 }, { -388, 25, 420, 620 } },
        { { 1430, 880, 420, 620 }, { 1408, 868, 420, 620 } },
        { { 0, 0, 2000, 1200 }, { 0, 25, 1440, 875 } },
        { { 300, 200, 420, 620 }, { 300, 200, 420, 620 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SettingsStore::recoverToDisplays (validPlacement (c.saved), fallback, 32, displays), c.expected)
            << c.saved.toString();
}

TEST (RecoverToDisplays, FallsBackForInvalidPlacementsAndMissingDisplays)
{
    const auto displays = singleDisplay ({ 0, 0, 1440, 900 }, { 0, 25, 1440, 875 });
    const juce::Rectangle<int> fallback{ 100, 10, 420, 620 };

    SavedPlacement invalid;
    // Bounds without the valid flag are ignored, so the fallback is used and its y of 10 moves
    // down to 25.
    invalid.bounds = { 5000, 5000, 420, 620 };
    EXPECT_EQ (SettingsStore::recoverToDisplays (invalid, fallback, 32, displays),
               juce::Rectangle<int> (100, 25, 420, 620))
        << "the fallback is clamped like any other rectangle";

    EXPECT_EQ (SettingsStore::recoverToDisplays (validPlacement ({ 5000, 5000, 420, 620 }), fallback, 32, {}), fallback)
        << "no display at all: the fallback, unchanged";
}

TEST (RecoverToDisplays, LowerBoundWinsWhenTheLimitsCross)
{
    // A user area narrower than twice the margin makes low > high for x.
    const auto displays = singleDisplay ({ 0, 0, 40, 40 }, { 0, 0, 40, 40 });
    // For x the lower limit is 32 - 10 = 22 and the upper one 40 - 32 = 8, and 22 wins. For y the
    // limits are 0 and 8, so 500 becomes 8.
    const auto recovered = SettingsStore::recoverToDisplays (validPlacement ({ 0, 500, 10, 10 }), {}, 32, displays);
    EXPECT_EQ (recovered, juce::Rectangle<int> (22, 8, 10, 10));
}

TEST (RecoverToDisplays, PlacesARectangleOnTwoDisplaysEquallyOnTheLaterOne)
{
    const DisplayList displays (
        { { { 0, 0, 1000, 800 }, { 0, 0, 1000, 800 }, 1.0 }, { { 1000, 0, 1000, 800 }, { 1000, 0, 1000, 600 }, 1.0 } });

    // Half on each display; the later display's user area is 600 high.
    const auto recovered = SettingsStore::recoverToDisplays (validPlacement ({ 800, 100, 400, 700 }), {}, 32, displays);
    // Each display holds 200 pixels of the width, so the later one is chosen and cuts the height
    // from 700 to 600; the first would have left it at 700. The position stays, since y may go up
    // to 600 - 32 = 568.
    EXPECT_EQ (recovered, juce::Rectangle<int> (800, 100, 400, 600));
}

} // namespace
} // namespace VELMOR
