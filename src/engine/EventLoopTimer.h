#pragma once

#include <juce_events/juce_events.h>

namespace VELMOR
{

/** A periodic timer on the message thread, with the calls of juce::Timer that
    the engine uses. It is a timerfd watched by the message loop itself, so one
    tick wakes only the message thread, once, where a juce::Timer also wakes
    JUCE's timer thread and hands each callback over between the two.

    Ticks that fall due while the message thread is busy are merged into one
    callback. Without a message loop (before JUCE is initialised) the timer
    keeps its period but never calls back.
*/
class EventLoopTimer
{
public:
    EventLoopTimer();

    /** Stops the timer and gives its file descriptor back. */
    virtual ~EventLoopTimer();

    /** Called on the message thread once per period while the timer runs. */
    virtual void timerCallback() = 0;

    /** Starts the timer, or restarts a running one, with the first callback
        one period from now. A period below 1 ms counts as 1 ms.
    */
    void startTimer (int intervalInMilliseconds);

    /** Stops the timer; no callback follows, not even one already due. */
    void stopTimer();

    /** True between startTimer and stopTimer. */
    bool isTimerRunning() const noexcept { return periodMs > 0; }

    /** The period in milliseconds, or 0 when the timer is stopped. */
    int getTimerInterval() const noexcept { return periodMs; }

private:
    void arm (int milliseconds);
    void handleReadable();

    int fd = -1;
    int periodMs = 0;
    bool watched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventLoopTimer)
};

} // namespace VELMOR
