#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** The role in which a running copy occupies its rectangle. The values and the
    texts are shared with every other copy through the occupancy files.
*/
enum class OccupancyKind
{
    ghost = 0,   /**< shown as a ghost */
    visible = 1, /**< shown as a full window, not pinned */
    pinned = 2   /**< shown as a full window and pinned */
};

/** The text written for a kind in the occupancy files: "ghost", "visible" or "pinned". */
inline juce::String occupancyKindToText (OccupancyKind kind)
{
    switch (kind)
    {
        case OccupancyKind::visible:
            return "visible";
        case OccupancyKind::pinned:
            return "pinned";
        case OccupancyKind::ghost:
            break;
    }

    return "ghost";
}

/** Reads a kind text: exactly "pinned" or "visible" give those kinds; any other
    text (other letter case included) reads as a ghost.
*/
inline OccupancyKind occupancyKindFromText (const juce::String& text)
{
    if (text == "pinned")
        return OccupancyKind::pinned;

    if (text == "visible")
        return OccupancyKind::visible;

    return OccupancyKind::ghost;
}

} // namespace VELMOR
