#include "engine/RestSchedule.h"

#include <gtest/gtest.h>

namespace VELMOR
{
namespace
{

TEST (RestScheduleTest, ThePeriodIsTheHeartbeatUnlessSomethingFallsDueSooner)
{
    const auto now = 10000.0;

    struct Case
    {
        const char* what;
        RestSchedule::Wants wants;
        int period;
    };

    const Case cases[] = {
        { "nothing to do", {}, RestSchedule::visiblePeriod },
        { "a pointer to look at", { 120, false, false }, 120 },
        { "a look sooner than a tick", { 2, false, false }, RestSchedule::busyPeriod },
        { "something under way", { 120, true, false }, RestSchedule::busyPeriod },
        // Without a check asked for, a ghost that may move looks with the heartbeat.
        { "a ghost that may move", { std::nullopt, false, true }, RestSchedule::visiblePeriod },
    };

    for (const auto& c : cases)
    {
        RestSchedule schedule;
        ASSERT_TRUE (schedule.takeOverlapCheck (now));
        EXPECT_EQ (schedule.period (now, c.wants), c.period) << c.what;
    }
}

TEST (RestScheduleTest, ACheckAskedForComesAtTheNextTickAndOnlyForAGhostThatMayMove)
{
    const auto now = 10000.0;
    RestSchedule schedule;
    ASSERT_TRUE (schedule.takeOverlapCheck (now));
    EXPECT_FALSE (schedule.takeOverlapCheck (now + 100.0)) << "the interval is not up";

    schedule.overlapMayHaveChanged();
    EXPECT_EQ (schedule.period (now, { std::nullopt, false, false }), RestSchedule::visiblePeriod);
    EXPECT_EQ (schedule.period (now, { std::nullopt, false, true }), RestSchedule::busyPeriod);
    EXPECT_TRUE (schedule.takeOverlapCheck (now + 100.0));

    schedule.checkOverlapAtOnce();
    EXPECT_EQ (schedule.period (now, { std::nullopt, false, true }), RestSchedule::busyPeriod);

    // The settings are read at the next tick whatever the window is.
    ASSERT_TRUE (schedule.takeSettingsCheck (now));
    schedule.settingsMayHaveChanged();
    EXPECT_EQ (schedule.period (now, {}), RestSchedule::busyPeriod);
    EXPECT_TRUE (schedule.takeSettingsCheck (now + 1.0));
    EXPECT_FALSE (schedule.takeSettingsCheck (now + 2.0));

    // So is the open slot, once.
    schedule.openSlotMayHaveChanged();
    EXPECT_EQ (schedule.period (now, {}), RestSchedule::busyPeriod);
    EXPECT_TRUE (schedule.takeOpenSlotCheck());
    EXPECT_FALSE (schedule.takeOpenSlotCheck());

    // A tick a moment early still counts.
    EXPECT_TRUE (schedule.takeSettingsCheck (now + RestSchedule::settingsCheckInterval - 10.0));
}

TEST (RestScheduleTest, ASaveAndTheQuietAfterADragBringTheTickForward)
{
    const auto now = 10000.0;
    RestSchedule schedule;
    schedule.takeOverlapCheck (now);

    schedule.saveSoon (now);
    EXPECT_TRUE (schedule.isSavePending());
    EXPECT_FALSE (schedule.isSaveDue (now + 100.0));
    EXPECT_EQ (schedule.period (now + 100.0, {}), 80);
    EXPECT_TRUE (schedule.isSaveDue (now + RestSchedule::saveDelay));
    schedule.saved();
    EXPECT_FALSE (schedule.isSaveDue (now + RestSchedule::saveDelay));

    schedule.keepQuietFrom (now);
    EXPECT_TRUE (schedule.isQuiet (now + 100.0));
    EXPECT_EQ (schedule.period (now + 100.0, {}), 250);
    EXPECT_FALSE (schedule.isQuiet (now + RestSchedule::quietPeriodAfterDrag));
    schedule.keepQuietFrom (now);
    schedule.endQuiet();
    EXPECT_FALSE (schedule.isQuiet (now));
}

} // namespace
} // namespace VELMOR
