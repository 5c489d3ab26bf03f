#include "Settings.h"

namespace VELMOR
{
namespace
{

/** Below the low bound gives the low bound, otherwise at most the high bound
    (so a NaN ends up at the high bound rather than staying NaN).
*/
double clampLowFirst (double value, double low, double high)
{
    if (value < low)
        return low;

    return value < high ? value : high;
}

} // namespace

bool Settings::operator== (const Settings& other) const
{
    return ghostScale == other.ghostScale && borderWidth == other.borderWidth && borderEnabled == other.borderEnabled &&
           labelEnabled == other.labelEnabled && labelFontSize == other.labelFontSize &&
           colorSaturation == other.colorSaturation && colorBrightness == other.colorBrightness &&
           animationEnabled == other.animationEnabled && pinned == other.pinned && darkTheme == other.darkTheme &&
           baseColour == other.baseColour;
}

Settings normalised (Settings settings)
{
    settings.ghostScale = clampLowFirst (settings.ghostScale, 0.1, 0.8);
    settings.borderWidth = clampLowFirst (settings.borderWidth, 1.0, 5.0);
    settings.labelFontSize = clampLowFirst (settings.labelFontSize, 8.0, 28.0);
    settings.colorSaturation = 1.0;
    settings.colorBrightness = 1.0;

    if (! settings.borderEnabled && ! settings.labelEnabled)
        settings.borderEnabled = true;

    return settings;
}

} // namespace VELMOR
