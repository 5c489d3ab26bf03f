/*
 * Works out a drawing scale from the resolution values a desktop publishes, without keeping any
 * state. resourceDpiOf() extracts one of those values from text, scaleOf() picks the best usable
 * source and raises the result to at least 1, and fitted() lowers a scale until a window fits. An
 * unusable value becomes nullopt, which lets the next source be tried.
 */
#include "x11/DesktopScaleRules.h"

#include <algorithm>

namespace VELMOR
{
namespace
{

constexpr double standardDpi = 96.0;
constexpr double largestScale = 16.0;

std::optional<double> scaleOfDpi (double dpi)
{
    const auto scale = dpi / standardDpi;

    // Written as a negation so that NaN is refused too. 144 dpi gives 1.5.
    if (! (scale > 0.0) || scale > largestScale)
        return std::nullopt;

    return scale;
}

std::optional<double> scaleOfSettingDpi (const std::optional<int>& dpi1024)
{
    if (! dpi1024.has_value() || *dpi1024 <= 0)
        return std::nullopt;

    // 147456 / 1024 is 144 dpi.
    return scaleOfDpi (*dpi1024 / 1024.0);
}

std::optional<double> publishedScaleOf (const DesktopScaleRules::Published& published)
{
    // A factor outside 1 to 16 is treated as unpublished, not clamped.
    const auto factor = published.windowScalingFactor.has_value() && *published.windowScalingFactor > 0 &&
                                *published.windowScalingFactor <= (int) largestScale
                            ? std::optional<int> (*published.windowScalingFactor)
                            : std::nullopt;

    // Factor 2 with an unscaled value of 122880 (120 dpi, 1.25) gives 2.5. A product above 16 is
    // capped, not dropped.
    if (factor.has_value())
        if (const auto unscaled = scaleOfSettingDpi (published.unscaledDpi))
            return std::min (largestScale, *factor * *unscaled);

    if (const auto xft = scaleOfSettingDpi (published.xftDpi))
        return xft;

    if (factor.has_value())
        return (double) *factor;

    if (published.resourceDpi.has_value())
        return scaleOfDpi (*published.resourceDpi);

    return std::nullopt;
}

} // namespace

std::optional<double> DesktopScaleRules::scaleOf (const Published& published)
{
    // 72 dpi would give 0.75 and is raised to 1.
    if (const auto scale = publishedScaleOf (published))
        return std::max (1.0, *scale);

    return std::nullopt;
}

std::optional<double> DesktopScaleRules::resourceDpiOf (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith ("Xft.dpi:"))
            continue;

        const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();
        const auto dpi = value.getDoubleValue();

        // getDoubleValue() accepts a number followed by other text, so the character check is what
        // refuses "96dpi". The first Xft.dpi line decides: a bad one ends the search.
        if (value.containsOnly ("0123456789.") && dpi > 0.0)
            return dpi;

        return std::nullopt;
    }

    return std::nullopt;
}

double DesktopScaleRules::fitted (double scale, juce::Rectangle<int> workArea, int logicalWidth,
                                  int logicalHeight) noexcept
{
    if (workArea.isEmpty() || logicalWidth <= 0 || logicalHeight <= 0 || scale <= 1.0)
        return scale;

    // A 1200 x 800 window in a 1920 x 1040 area allows min (1.6, 1.3), so scale 2 becomes 1.3.
    const auto largest =
        std::min ((double) workArea.getWidth() / logicalWidth, (double) workArea.getHeight() / logicalHeight);

    return std::max (1.0, std::min (scale, largest));
}

} // namespace VELMOR
