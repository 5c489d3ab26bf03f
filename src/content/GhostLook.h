#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** What the transition and ghost faces show besides the settings: the
    window's snapshot and how opaque it is, the frame's opacity and the
    label's text. The window host hands it to the content as one value.
*/
struct GhostLook
{
    /** The snapshot of the window while it shrinks or grows; null otherwise. */
    juce::Image image;

    /** How opaque the snapshot is drawn. */
    float imageAlpha = 0.0f;

    /** The multiplier of the frame colour's alpha. */
    float frameAlpha = 1.0f;

    /** The ghost label's text. */
    juce::String label{ "Calculator" };

    bool operator== (const GhostLook& other) const
    {
        return image == other.image && imageAlpha == other.imageAlpha && frameAlpha == other.frameAlpha &&
               label == other.label;
    }

    bool operator!= (const GhostLook& other) const { return ! operator== (other); }
};

} // namespace VELMOR
