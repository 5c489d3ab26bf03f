/*
 * Checks how panel reservations are turned into rectangles and how much of a monitor they leave.
 * The first test feeds raw strut arrays and expects one strip per usable edge; the second passes
 * such strips, with the screen's bounds and an optional work area, and expects the free part of
 * one monitor. Everything is in the coordinates of the whole screen, so a right-hand monitor
 * starts at x = 1280.
 */
#include "x11/WorkAreaRules.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

using Rect = juce::Rectangle<int>;
using Edge = WorkAreaRules::Edge;

TEST (WorkAreaRulesTest, StrutsBecomeStripsAlongTheScreensEdges)
{
    // The bottom strip starts at 1080 - 40 = 1040, and the inclusive range 1280 to 2559 is 1280 px
    // wide.
    const Rect screen{ 0, 0, 2560, 1080 };

    // A 32 px panel along the top of the left half, a 40 px one along the
    // bottom of the right half (ends inclusive).
    const long partial[12]{ 0, 0, 32, 40, 0, 0, 0, 0, 0, 1279, 1280, 2559 };
    EXPECT_EQ (WorkAreaRules::reservationsOfPartialStrut (partial, screen),
               (std::vector<WorkAreaRules::Reservation>{ { Edge::top, { 0, 0, 1280, 32 } },
                                                         { Edge::bottom, { 1280, 1040, 1280, 40 } } }));

    // Four values have no start or end, so each strip runs along its whole edge; the right one
    // starts at 2560 - 20 = 2540.
    const long whole[4]{ 48, 20, 0, 0 };
    EXPECT_EQ (WorkAreaRules::reservationsOfStrut (whole, screen),
               (std::vector<WorkAreaRules::Reservation>{ { Edge::left, { 0, 0, 48, 1080 } },
                                                         { Edge::right, { 2540, 0, 20, 1080 } } }));

    // An end before its start, a negative thickness: nothing.
    const long broken[12]{ -5, 0, 32, 0, 0, 0, 0, 0, 900, 100, 0, 0 };
    EXPECT_TRUE (WorkAreaRules::reservationsOfPartialStrut (broken, screen).empty());
}

TEST (WorkAreaRulesTest, EachMonitorGetsWhatThePanelsLeaveOfIt)
{
    const Rect left{ 0, 0, 1280, 720 }, right{ 1280, 0, 1280, 720 }, below{ 0, 720, 1280, 720 };
    // Bounds of the whole screen for the side-by-side and the stacked pair; a single monitor uses
    // its own rectangle instead.
    const Rect wide{ 0, 0, 2560, 720 }, tall{ 0, 0, 1280, 1440 };
    const WorkAreaRules::Reservation topOfLeft{ Edge::top, { 0, 0, 1280, 32 } };
    const WorkAreaRules::Reservation bottomOfRight{ Edge::bottom, { 1280, 680, 1280, 40 } };

    struct Case
    {
        const char* what;
        Rect monitor;
        WorkAreaRules::Screen screen;
        Rect expected;
    };

    // With several monitors, known struts take precedence over the work area, which is cut for all
    // of them at once: the right monitor keeps its top 32 px and loses only its own panel, 720 -
    // 40 = 680. In the last row the strips overlap, 700 + 680 being more than 1280, so nothing
    // would remain and the monitor is returned whole.
    const Case cases[]{
        { "nothing known", left, { left, {}, {} }, left },
        { "one monitor: the window manager's work area",
          left,
          { left, Rect (0, 32, 1280, 688), { topOfLeft } },
          { 0, 32, 1280, 688 } },
        { "one monitor, struts only (no work area published)",
          left,
          { left, {}, { topOfLeft } },
          { 0, 32, 1280, 688 } },
        { "two monitors, no struts known: the work area within each",
          right,
          { wide, Rect (0, 32, 2560, 648), {} },
          { 1280, 32, 1280, 648 } },
        { "two monitors, struts known: the panel of the left one is not the right one's",
          right,
          { wide, Rect (0, 32, 2560, 648), { topOfLeft, bottomOfRight } },
          { 1280, 0, 1280, 680 } },
        { "two monitors, struts known: the left one",
          left,
          { wide, Rect (0, 32, 2560, 648), { topOfLeft, bottomOfRight } },
          { 0, 32, 1280, 688 } },
        // A bottom panel of the upper monitor reserves from the screen's
        // bottom edge over the whole lower monitor: it is not the lower one's.
        { "stacked monitors: a strip covering a monitor wholly",
          below,
          { tall, {}, { { Edge::bottom, { 0, 680, 1280, 760 } } } },
          below },
        { "stacked monitors: the upper one",
          { 0, 0, 1280, 720 },
          { tall, {}, { { Edge::bottom, { 0, 680, 1280, 760 } } } },
          { 0, 0, 1280, 680 } },
        { "a work area off the monitor leaves it whole", left, { left, Rect (2000, 0, 100, 100), {} }, left },
        { "struts that leave nothing leave it whole",
          left,
          { left, {}, { { Edge::left, { 0, 0, 700, 720 } }, { Edge::right, { 600, 0, 680, 720 } } } },
          left },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WorkAreaRules::workAreaWithin (c.monitor, c.screen), c.expected) << c.what;
}

} // namespace
} // namespace VELMOR
