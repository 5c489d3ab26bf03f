#pragma once

#include "DisplayList.h"

namespace VELMOR
{

/** Where a window or a ghost stood, and the display that held it. A placement
    whose bounds have no area is never valid.
*/
struct SavedPlacement
{
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> displayBounds;
    double displayScale = 1.0;
    bool valid = false;

    bool operator== (const SavedPlacement& other) const
    {
        return bounds == other.bounds && displayBounds == other.displayBounds && displayScale == other.displayScale &&
               valid == other.valid;
    }
};

/** Records a rectangle with the total area and scale of the display under it
    (an empty display rectangle and scale 1.0 when there is no display).
*/
SavedPlacement capturePlacement (juce::Rectangle<int> bounds, const DisplayList& displays);

/** The same, with the desktop's current displays. */
SavedPlacement capturePlacement (juce::Rectangle<int> bounds);

} // namespace VELMOR
