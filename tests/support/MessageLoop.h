#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The message loop's own step (juce_events, Linux): dispatches what is ready,
// or returns false at once when nothing is.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace VELMOR::test
{

/** Runs the message loop for about this long: callbacks of the loop's own
    file descriptors (timers, watches) and posted messages.
*/
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace VELMOR::test
