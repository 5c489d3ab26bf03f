#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace VELMOR
{

/** The pure rules of the scale the program draws at: what the desktop
    publishes to X clients turned into a scale (fractional scales honoured:
    144 dpi is 1.5), and the scale lowered, where a display's work area
    cannot hold the window at it, to the largest that can.
*/
class DesktopScaleRules
{
public:
    /** What a desktop publishes about its scale. The XSETTINGS values are
        integers as their settings manager writes them (GNOME's and Xfce's
        settings daemons): Gdk/WindowScalingFactor a whole scale, Xft/DPI and
        Gdk/UnscaledDPI in 1024ths of a dot per inch. resourceDpi is Xft.dpi
        from the root window's resources (xrdb, Xfce, MATE, LXQt, KDE), in
        dots per inch.
    */
    struct Published
    {
        std::optional<int> windowScalingFactor;
        std::optional<int> xftDpi;
        std::optional<int> unscaledDpi;
        std::optional<double> resourceDpi;
    };

    /** The desktop's scale, never below 1; nothing when it publishes none
        (the monitor's resolution decides then):
        - with XSETTINGS, Gdk/WindowScalingFactor times Gdk/UnscaledDPI
          over 96 dpi (GNOME keeps the window scale whole and puts the rest
          in the unscaled resolution), else Xft/DPI over 96 dpi, else the
          window scaling factor alone;
        - without them, Xft.dpi over 96 dpi.
        Values of zero or below, or absurdly large, count as missing.
    */
    static std::optional<double> scaleOf (const Published& published);

    /** The value of Xft.dpi in the text of the root window's resources
        (RESOURCE_MANAGER, one "name: value" a line); nothing without one or
        with one that is not a positive number.
    */
    static std::optional<double> resourceDpiOf (const juce::String& resources);

    /** The scale lowered, when needed, so that a window of the given
        logical size fits the work area (in physical pixels): the largest
        scale at which it does, never below 1 and never above the scale
        asked for. An empty work area changes nothing.
    */
    static double fitted (double scale, juce::Rectangle<int> workArea, int logicalWidth, int logicalHeight) noexcept;

private:
    DesktopScaleRules() = delete;
};

} // namespace VELMOR
