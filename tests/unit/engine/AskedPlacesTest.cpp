#include "engine/AskedPlaces.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Rect = juce::Rectangle<int>;

TEST (AskedPlacesTest, AReportOfAnEarlierPlaceIsTheWindowManagerCatchingUp)
{
    AskedPlaces asked;
    EXPECT_FALSE (asked.isOnTheWay ({ 0, 0, 10, 10 }, 0.0));

    // A shrink and a glide: the frames on the way, then the place it ends at.
    asked.add ({ 109, 113, 403, 595 }, 1000.0);
    asked.add ({ 200, 250, 210, 310 }, 1016.0);
    asked.add ({ 600, 250, 210, 310 }, 1250.0);
    asked.add ({ 988, 0, 210, 310 }, 1480.0);

    struct Case
    {
        const char* what;
        Rect reported;
        bool onTheWay;
    };

    const Case cases[] = {
        { "the place asked for last", { 988, 0, 210, 310 }, false },
        { "a frame on the way", { 600, 250, 210, 310 }, true },
        { "the first frame's position with the ghost's size", { 109, 113, 210, 310 }, true },
        { "the last place's position with an old size", { 988, 0, 403, 595 }, true },
        { "a place never asked for", { 980, 8, 210, 310 }, false },
        { "an asked position with a size never asked for", { 988, 0, 128, 128 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (asked.isOnTheWay (c.reported, 2000.0), c.onTheWay) << c.what;

    // Long enough after, an old place is the window manager's own answer.
    EXPECT_FALSE (asked.isOnTheWay ({ 600, 250, 210, 310 }, 1250.0 + AskedPlaces::horizon + 1.0));
    EXPECT_EQ (asked.latest (2000.0), Rect (988, 0, 210, 310));

    // The user took the window elsewhere: nothing before counts.
    asked.clear();
    EXPECT_FALSE (asked.isOnTheWay ({ 600, 250, 210, 310 }, 2000.0));
    EXPECT_FALSE (asked.latest (2000.0).has_value());
}

} // namespace
} // namespace VELMOR
