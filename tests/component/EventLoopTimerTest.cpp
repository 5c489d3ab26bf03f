/*
 * Runs a timer against real time, pumping the message loop for set periods so that ticks can be
 * delivered. A counting subclass records the ticks and can run a hook inside them. Bounds are
 * loose where the count depends on the machine's speed and exact where a stop fixes it.
 */
#include "engine/EventLoopTimer.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace VELMOR::test
{
namespace
{

struct CountingTimer final : public EventLoopTimer
{
    void timerCallback() override
    {
        // Counted before the hook runs, so the hook sees the number of the current tick, starting
        // at 1.
        ++callbacks;

        if (onCallback)
            onCallback();
    }

    int callbacks = 0;
    std::function<void()> onCallback;
};

TEST (EventLoopTimerTest, TicksThroughTheMessageLoopUntilStopped)
{
    CountingTimer timer;
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 0);

    timer.startTimer (20);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 20);
    runMessageLoopFor (400);
    EXPECT_GE (timer.callbacks, 2);

    timer.stopTimer();
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 0);
    const auto ticked = timer.callbacks;
    runMessageLoopFor (150);
    EXPECT_EQ (timer.callbacks, ticked);

    // An interval of 0 is raised to 1, as 0 is what a stopped timer reports.
    timer.startTimer (0);
    EXPECT_EQ (timer.getTimerInterval(), 1);
}

TEST (EventLoopTimerTest, ACallbackCanStopOrRestartItsTimer)
{
    CountingTimer timer;
    timer.onCallback = [&]
    {
        if (timer.callbacks == 2)
            timer.startTimer (30);
        else if (timer.callbacks == 4)
            timer.stopTimer();
    };

    timer.startTimer (5);
    // Two ticks at 5 ms and two at 30 ms need about 70 ms, leaving time for an unwanted fifth to
    // show.
    runMessageLoopFor (600);
    EXPECT_EQ (timer.callbacks, 4);
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST (EventLoopTimerTest, TicksDueWhileTheMessageThreadIsBusyMergeAndNoneFollowsAStop)
{
    CountingTimer timer;
    timer.startTimer (5);
    // Blocks for some 40 periods of 5 ms without pumping; delivering each separately would break
    // the bound of 5 below.
    juce::Thread::sleep (200);
    runMessageLoopFor (2);
    EXPECT_GE (timer.callbacks, 1);
    EXPECT_LT (timer.callbacks, 5);

    // A tick already due when the timer stops is never delivered.
    juce::Thread::sleep (50);
    timer.stopTimer();
    const auto ticked = timer.callbacks;
    runMessageLoopFor (50);
    EXPECT_EQ (timer.callbacks, ticked);
}

} // namespace
} // namespace VELMOR::test
