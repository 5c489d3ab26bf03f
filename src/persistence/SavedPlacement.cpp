/*
 * Pairs a rectangle with the display under it, taken from a given list or from the desktop.
 */
#include "SavedPlacement.h"

namespace VELMOR
{

SavedPlacement capturePlacement (juce::Rectangle<int> bounds, const DisplayList& displays)
{
    SavedPlacement placement;
    placement.bounds = bounds;

    if (const auto* display = displays.displayFor (bounds))
    {
        placement.displayBounds = display->totalArea;
        placement.displayScale = display->scale;
    }

    // Validity depends on size alone: a rectangle with no display is still valid.
    placement.valid = bounds.getWidth() > 0 && bounds.getHeight() > 0;
    return placement;
}

SavedPlacement capturePlacement (juce::Rectangle<int> bounds)
{
    return capturePlacement (bounds, DisplayList::fromDesktop());
}

} // namespace VELMOR
