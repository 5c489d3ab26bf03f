#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace VELMOR
{

/** Where a numeric setting may lie, the step its slider moves by, and its
    default.
*/
struct SettingRange
{
    double low;
    double high;
    double step;
    double defaultValue;

    /** Below the low bound gives the low bound, otherwise at most the high
        bound (so a NaN ends up at the high bound rather than staying NaN).
    */
    constexpr double clamp (double value) const
    {
        if (value < low)
            return low;

        return value < high ? value : high;
    }
};

/** The user's appearance choices. A default-constructed value is the baseline
    the settings panel resets to (the panel keeps the pin).
*/
struct Settings
{
    static constexpr SettingRange ghostScaleRange{ 0.1, 0.8, 0.01, 0.5 };
    static constexpr SettingRange borderWidthRange{ 1.0, 5.0, 0.1, 2.0 };
    static constexpr SettingRange labelFontSizeRange{ 8.0, 28.0, 1.0, 12.0 };

    double ghostScale = ghostScaleRange.defaultValue;
    double borderWidth = borderWidthRange.defaultValue;
    bool borderEnabled = true;
    bool labelEnabled = true;
    double labelFontSize = labelFontSizeRange.defaultValue;
    double colorSaturation = 1.0;
    double colorBrightness = 1.0;
    bool animationEnabled = true;
    bool pinned = false;
    bool darkTheme = true;
    juce::Colour baseColour{ 0xE659C7FFu };

    bool operator== (const Settings&) const;
    bool operator!= (const Settings& other) const { return ! operator== (other); }
};

/** A numeric setting: its field and its range. */
struct RangedSetting
{
    double Settings::*field;
    SettingRange range;
};

/** The numeric settings, in the order the settings panel shows their sliders:
    ghost scale, border width, label font size. Normalisation, the sliders and
    the panel's reading of them all take their ranges from here.
*/
inline constexpr std::array<RangedSetting, 3> rangedSettings{ {
    { &Settings::ghostScale, Settings::ghostScaleRange },
    { &Settings::borderWidth, Settings::borderWidthRange },
    { &Settings::labelFontSize, Settings::labelFontSizeRange },
} };

/** Returns a copy with every numeric field inside its range (rangedSettings),
    saturation and brightness 1.0, and the border switched on when neither
    border nor label would show.
*/
Settings normalised (Settings settings);

} // namespace VELMOR
