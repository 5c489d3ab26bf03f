/*
 * Routes JUCE's choice of display scale through a global hook into scaleFor, which combines two
 * callbacks with a fixed logical size. The constructor installs the hook before refreshing the
 * displays, so that refresh already uses it. Later refreshes go through update, which also lays
 * out a window whose peer still has another scale.
 */
#include "app/DisplayScales.h"

#include "x11/DesktopScaleRules.h"

namespace VELMOR
{

DisplayScales::DisplayScales (PublishedScale publishedToUse, WorkAreaWithin workAreaWithinToUse, int logicalWidth,
                              int logicalHeight)
    : published (std::move (publishedToUse))
    , workAreaWithin (std::move (workAreaWithinToUse))
    , width (logicalWidth)
    , height (logicalHeight)
{
    // The lambda holds a bare this, so the destructor must clear the hook before the members go.
    juce::Displays::scaleForDisplay = [this] (juce::Rectangle<int> physicalArea, double desktopScale)
    { return scaleFor (physicalArea, desktopScale); };

    update (nullptr);
}

DisplayScales::~DisplayScales()
{
    juce::Displays::scaleForDisplay = nullptr;
}

double DisplayScales::scaleFor (juce::Rectangle<int> physicalArea, double desktopScale) const
{
    // Either callback may be empty: the scale then falls back to desktopScale, the work area to
    // the whole monitor.
    const auto publishedScale = published ? published() : std::nullopt;
    const auto scale = publishedScale.value_or (desktopScale);
    const auto workArea = workAreaWithin ? workAreaWithin (physicalArea) : physicalArea;

    return DesktopScaleRules::fitted (scale, workArea, width, height);
}

bool DisplayScales::update (juce::ComponentPeer* peer)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    displays.refresh();

    if (peer == nullptr)
        return false;

    const auto bounds = peer->getBounds();
    const auto* display = displays.getDisplayForRect (bounds);

    // The global factor is divided out before comparing: a display scale of 3.0 with a global
    // factor of 1.5 matches a peer at 2.0.
    if (display == nullptr ||
        juce::approximatelyEqual (display->scale / juce::Desktop::getInstance().getGlobalScaleFactor(),
                                  peer->getPlatformScaleFactor()))
        return false;

    peer->setBounds (bounds, false);
    return true;
}

} // namespace VELMOR
