#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace VELMOR
{

/** Decides the scale JUCE gives each display (and so each window on it):
    the scale the desktop publishes (DesktopScaleRules::scaleOf, fractional
    scales honoured), else JUCE's own reading of the monitor, lowered on a
    display whose work area cannot hold a window of the given logical size at
    it (DesktopScaleRules::fitted). The window keeps its logical size and is
    drawn sharp at the scale chosen: JUCE renders at the peer's scale, which
    it takes from the display. The scale is per display, so a window on
    another monitor keeps that monitor's scale.

    JUCE asks for the scales whenever it reads the displays (at start, at a
    change of monitors, at a change of JUCE's own XSETTINGS); update() makes
    it read them again after a change it does not hear of (the work area,
    the root window's resources). Only one object may exist at a time.
*/
class DisplayScales final
{
public:
    /** The scale the desktop publishes, or nothing (JUCE's reading holds). */
    using PublishedScale = std::function<std::optional<double>()>;

    /** The work area within a monitor, both in physical pixels. */
    using WorkAreaWithin = std::function<juce::Rectangle<int> (juce::Rectangle<int> monitor)>;

    /** Installs the rule in JUCE and has the displays read again with it. */
    DisplayScales (PublishedScale published, WorkAreaWithin workAreaWithin, int logicalWidth, int logicalHeight);

    /** Gives JUCE back its own rule (the displays are not read again). */
    ~DisplayScales();

    /** The scale of a display whose area in physical pixels is given, where
        JUCE read the desktop's scale as `desktopScale`.
    */
    double scaleFor (juce::Rectangle<int> physicalArea, double desktopScale) const;

    /** Has JUCE read the displays again; a window whose scale changed with
        them is laid out anew at the new one (same logical bounds). True
        when the window's scale changed.
    */
    bool update (juce::ComponentPeer* peer);

private:
    PublishedScale published;
    WorkAreaWithin workAreaWithin;
    int width, height;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayScales)
};

} // namespace VELMOR
