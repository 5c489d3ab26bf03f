#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace VELMOR
{

/** Where the accessibility bus is, found without starting anything and
    without waiting: the address in AT_SPI_BUS_ADDRESS, else the one the bus
    launcher published on the X root window (AT_SPI_BUS), else the session
    bus may be asked (org.a11y.Bus.GetAddress), but only where
    DBUS_SESSION_BUS_ADDRESS names one: without it GLib would start
    dbus-launch.
*/
class AtspiBusAddress final
{
public:
    /** What was found: an address to connect to, a session bus to ask, or neither. */
    struct Source
    {
        juce::String accessibilityBus;
        juce::String sessionBus;

        bool isEmpty() const { return accessibilityBus.isEmpty() && sessionBus.isEmpty(); }
    };

    /** The rule itself, on given values: the first non-empty of the
        environment's accessibility bus and the root window's; the session
        bus only when neither is set.
    */
    static Source choose (const juce::String& environmentAddress,
                          const std::function<juce::String()>& rootWindowAddress,
                          const juce::String& sessionBusAddress);

    /** The rule on this process's environment; rootWindowAddress is asked
        only when the environment names no accessibility bus.
    */
    static Source find (const std::function<juce::String()>& rootWindowAddress);
};

} // namespace VELMOR
