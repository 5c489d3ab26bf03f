/*
 * Compares settings exactly and forces them into the form SettingsStore merges and writes.
 */
#include "Settings.h"

namespace VELMOR
{

bool Settings::operator== (const Settings& other) const
{
    // A field left out here could change in the file without SettingsStore::refresh() reporting
    // it.
    return ghostScale == other.ghostScale && borderWidth == other.borderWidth && borderEnabled == other.borderEnabled &&
           labelEnabled == other.labelEnabled && labelFontSize == other.labelFontSize &&
           colorSaturation == other.colorSaturation && colorBrightness == other.colorBrightness &&
           animationEnabled == other.animationEnabled && pinned == other.pinned && darkTheme == other.darkTheme &&
           baseColour == other.baseColour;
}

Settings normalised (Settings settings)
{
    // The member pointer selects the field: a ghostScale of 0.95 becomes 0.8.
    for (const auto& ranged : rangedSettings)
        settings.*ranged.field = ranged.range.clamp (settings.*ranged.field);

    // Values read from a file for these two are dropped.
    settings.colorSaturation = 1.0;
    settings.colorBrightness = 1.0;

    if (! settings.borderEnabled && ! settings.labelEnabled)
        settings.borderEnabled = true;

    return settings;
}

} // namespace VELMOR
