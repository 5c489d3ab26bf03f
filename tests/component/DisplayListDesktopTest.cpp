#include "persistence/DisplayList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

TEST (DisplayListDesktopTest, TheWorkAreaSourceGivesEachDisplaysUserArea)
{
    const auto& desktop = juce::Desktop::getInstance().getDisplays().displays;
    ASSERT_FALSE (desktop.isEmpty());
    const auto total = desktop.getReference (0).totalArea;

    // JUCE reports the whole display as its user area.
    EXPECT_EQ (DisplayList::fromDesktop().all().front().userArea, total);

    // A panel along the top of the display (the screen is not scaled here).
    const auto trimmed = DisplayList::fromDesktop ([] (juce::Rectangle<int> area) { return area.withTrimmedTop (32); });
    EXPECT_EQ (trimmed.all().front().totalArea, total);
    EXPECT_EQ (trimmed.all().front().userArea, total.withTrimmedTop (32));

    // An answer off the display leaves it whole.
    const auto off =
        DisplayList::fromDesktop ([] (juce::Rectangle<int>) { return juce::Rectangle<int> (-500, -500, 10, 10); });
    EXPECT_EQ (off.all().front().userArea, total);
}

} // namespace
} // namespace VELMOR
