#pragma once

#include "app/ApplicationDescriptor.h"

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** The pure rules of the ghost engine's geometry and animation. Halves of
    integer sizes truncate toward zero; doubles round to the nearest pixel.
*/
class GhostGeometry
{
public:
    /** The smallest size of the settings panel. */
    static constexpr int minimumPanelWidth = 640;
    static constexpr int minimumPanelHeight = 580;

    /** The ghost of a window rectangle: scaled by the larger of the scale and
        what the minimum size asks for, about the window's centre; each side at
        least 1 pixel. An empty window gives an empty ghost at 0, 0.
    */
    static juce::Rectangle<int> ghostOf (juce::Rectangle<int> window, double scale,
                                         ApplicationDescriptor::Size minimumSize);

    /** The settings panel for a calculator-face rectangle: at least 640 × 580,
        centred on it, then moved into the work area.
    */
    static juce::Rectangle<int> settingsPanelFor (juce::Rectangle<int> window, juce::Rectangle<int> workArea);

    /** The rectangle moved, never resized, so that all of it lies inside the
        area; along a side where it is larger than the area it starts at the
        area's left or top edge, so its top-left corner stays inside.
    */
    static juce::Rectangle<int> movedInside (juce::Rectangle<int> r, juce::Rectangle<int> area) noexcept;

    /** The rectangle moved, never resized, off the strips of its display that
        lie outside the work area (panels and docks): out of a strip along
        the bottom or the right edge first, then out of one along the top or
        the left edge, so a rectangle taller or wider than the work area
        keeps its top or left edge inside. Along an edge without a strip it
        may stay partly off the display. A work area equal to the display
        changes nothing.
    */
    static juce::Rectangle<int> keptOffPanels (juce::Rectangle<int> r, juce::Rectangle<int> display,
                                               juce::Rectangle<int> workArea) noexcept;

    /** Narrows the area windows are allowed in after the window manager put
        a window asked for at `asked` at `actual` instead, of the same size: a
        window pushed down (right) cannot lie above (left of) where it landed,
        one pushed up (left) not below (right of) it. A window of another size
        (the window manager laid it out) teaches nothing; neither does a
        limit that would leave less room than the window needs.
    */
    static juce::Rectangle<int> allowedAfterMove (juce::Rectangle<int> allowed, juce::Rectangle<int> asked,
                                                  juce::Rectangle<int> actual) noexcept;

    /** A rectangle of the given size centred on a point (integer halves). */
    static juce::Rectangle<int> centredOn (juce::Point<int> centre, int width, int height);

    /** The centre of a rectangle with integer halves. */
    static juce::Point<int> centreOf (juce::Rectangle<int> r) noexcept;

    /** The first frame of the ghost animation: 0.96 of the window's size about its centre. */
    static juce::Rectangle<int> animationStart (juce::Rectangle<int> window);

    /** The ease of the shrinking window: 5c⁴ − 4c⁵, c clamped to [0, 1]. */
    static double ghostingEase (double t) noexcept;

    /** The ease of the reveal and the glide (smoothstep): 3c² − 2c³, c clamped to [0, 1]. */
    static double smoothStep (double t) noexcept;

    /** A frame of the shrinking window: the size eased from `from`'s to `to`'s,
        kept centred on `from`'s centre.
    */
    static juce::Rectangle<int> shrinkFrame (juce::Rectangle<int> from, juce::Rectangle<int> to, double ease);

    /** A frame of the reveal or the glide: position and size eased from `from` to `to`. */
    static juce::Rectangle<int> glideFrame (juce::Rectangle<int> from, juce::Rectangle<int> to, double ease);

private:
    GhostGeometry() = delete;
};

} // namespace VELMOR
