#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** The user's appearance choices. A default-constructed value is the baseline
    the settings panel resets to (the panel keeps the pin).
*/
struct Settings
{
    double ghostScale = 0.5;
    double borderWidth = 2.0;
    bool borderEnabled = true;
    bool labelEnabled = true;
    double labelFontSize = 12.0;
    double colorSaturation = 1.0;
    double colorBrightness = 1.0;
    bool animationEnabled = true;
    bool pinned = false;
    bool darkTheme = true;
    juce::Colour baseColour{ 0xE659C7FFu };

    bool operator== (const Settings&) const;
    bool operator!= (const Settings& other) const { return ! operator== (other); }
};

/** Returns a copy with every field inside its range: ghost scale 0.1 to 0.8,
    border width 1 to 5, label font size 8 to 28, saturation and brightness 1.0,
    and the border switched on when neither border nor label would show.
*/
Settings normalised (Settings settings);

} // namespace VELMOR
