#pragma once

#include "persistence/DisplayList.h"

#include <functional>

namespace VELMOR
{

/** Where the ghost engine reads the time, the Shift key and the displays.
    An empty member means the desktop's own source: the monotonic millisecond
    counter, the wall clock in seconds, JUCE's real-time modifier keys and the
    desktop's displays. The main window puts its own Shift source in; tests
    put in fakes.
*/
struct EngineSources
{
    /** Engine time in milliseconds, monotonic. */
    std::function<double()> monotonicMilliseconds;

    /** Wall-clock seconds since 1970-01-01 UTC, shared with the other copies. */
    std::function<double()> wallClockSeconds;

    /** Whether the Shift key is held right now. */
    std::function<bool()> shiftIsHeld;

    /** The displays of the desktop. */
    std::function<DisplayList()> displays;
};

} // namespace VELMOR
