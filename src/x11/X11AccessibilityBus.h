#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The accessibility bus address that the bus launcher publishes on the
    root window of the display (the AT_SPI_BUS property), for a program
    started where AT_SPI_BUS_ADDRESS is not set. Read once, over JUCE's
    own connection.
*/
class X11AccessibilityBus final
{
public:
    /** The address, or an empty string without a display or a property. */
    static juce::String rootWindowAddress();
};

} // namespace VELMOR
