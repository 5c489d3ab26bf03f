#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** Identity and geometry defaults of the hosted application. The main window
    fills one for the calculator; the engine keeps a copy.
*/
struct ApplicationDescriptor
{
    /** The vendor's reverse-domain prefix shared by every identifier. */
    static constexpr const char* vendorPrefix = "org.velmor";

    juce::String identifier = juce::String (vendorPrefix) + ".core";
    juce::String displayName = "VELMOR Core";
    juce::String ghostLabel = "VELMOR";
    juce::Rectangle<int> defaultBounds{ 100, 100, 620, 420 };
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    Size secondSize{ 420, 280 };
    Size minimumGhostSize{ 64, 36 };

    /** The calculator's descriptor, as the main window sets it. */
    static ApplicationDescriptor calculator();
};

} // namespace VELMOR
