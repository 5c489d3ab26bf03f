/*
 * Picks at most one place to look for the accessibility bus, so a Source filled here never carries
 * both addresses. find only reads the environment; the precedence is all in choose.
 */
#include "AtspiBusAddress.h"

namespace VELMOR
{

AtspiBusAddress::Source AtspiBusAddress::choose (const juce::String& environmentAddress,
                                                 const std::function<juce::String()>& rootWindowAddress,
                                                 const juce::String& sessionBusAddress)
{
    Source source;
    source.accessibilityBus = environmentAddress.trim();

    // An address of nothing but spaces counts as unset after the trim. The callback may be empty,
    // and calling an empty std::function would throw.
    if (source.accessibilityBus.isEmpty() && rootWindowAddress)
        source.accessibilityBus = rootWindowAddress().trim();

    if (source.accessibilityBus.isEmpty())
        source.sessionBus = sessionBusAddress.trim();

    return source;
}

AtspiBusAddress::Source AtspiBusAddress::find (const std::function<juce::String()>& rootWindowAddress)
{
    return choose (juce::SystemStats::getEnvironmentVariable ("AT_SPI_BUS_ADDRESS", {}), rootWindowAddress,
                   juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {}));
}

} // namespace VELMOR
