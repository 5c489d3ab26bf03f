#pragma once

namespace VELMOR
{

/** Asks, before JUCE starts, whether the X display can be opened at all:
    without one, JUCE's start-up waits forever and says nothing.
*/
class XDisplayCheck
{
public:
    /** Opens and closes again the display named by the DISPLAY environment
        variable. When that fails, writes one line naming the display, e.g.
        "velmor-calculator: cannot open X display ':99'" ('' when DISPLAY is
        unset or empty), to standard error and returns false.
    */
    static bool displayCanBeOpened();
};

} // namespace VELMOR
