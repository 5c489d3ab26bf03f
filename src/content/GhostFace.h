#pragma once

#include "content/ContentMode.h"
#include "content/ContentTheme.h"
#include "content/GhostLook.h"
#include "persistence/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VELMOR
{

/** The transition and ghost faces of the content: the snapshot fading, the
    frame and the label, drawn over the whole of the content; where the label
    sits, and which pixels those faces really paint.
*/
class GhostFace final
{
public:
    /** A face drawn over the given component's bounds. */
    explicit GhostFace (const juce::Component& owner);

    /** Takes a new look; false when it is the look shown already. */
    bool setLook (const GhostLook& newLook);

    const GhostLook& look() const noexcept { return current; }

    /** The label's box in the owner's coordinates: 12 pixels wider and 10
        taller than the text, centred, at least 4 pixels inside every edge
        (never narrower or lower than 1 pixel).
    */
    juce::Rectangle<int> labelBounds (const Settings& settings) const;

    /** Paints the transition face (snapshot and frame) or the ghost face
        (frame, label and the nearly invisible fill that takes the mouse).
    */
    void paint (juce::Graphics& g, ContentMode face, const Settings& settings, const ContentTheme& theme) const;

    /** The pixels (at the given scale) that the frame ring or the label (or
        its plate) cover at least half of; the whole owner while a snapshot
        shows.
    */
    juce::RectangleList<int> paintedRegion (ContentMode face, const Settings& settings, const ContentTheme& theme,
                                            float scale) const;

private:
    bool showsSnapshot() const;
    void paintFrame (juce::Graphics& g, const Settings& settings, juce::Colour colour) const;
    void paintLabel (juce::Graphics& g, ContentMode face, const Settings& settings, juce::Colour colour,
                     std::optional<juce::Colour> plate = std::nullopt) const;

    const juce::Component& owner;
    GhostLook current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GhostFace)
};

} // namespace VELMOR
