#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace VELMOR
{

/** The displays of the desktop as the placement rules see them: each with its
    total area, its user area (what system bars leave free) and its scale, in
    the desktop's order. All display rules of the program are pure functions of
    such a list; only fromDesktop() asks JUCE.
*/
class DisplayList
{
public:
    struct Display
    {
        juce::Rectangle<int> totalArea;
        juce::Rectangle<int> userArea;
        double scale = 1.0;
    };

    DisplayList() = default;
    explicit DisplayList (std::vector<Display> displaysToUse);

    /** Answers the work area within a display's whole area, both in the
        screen's physical pixels.
    */
    using WorkAreaSource = std::function<juce::Rectangle<int> (juce::Rectangle<int> physicalArea)>;

    /** The desktop's current displays (or the list a test installed). JUCE
        reports each display's whole area as its user area on this platform;
        with a work area source, each display's user area is what the source
        answers for it instead, in the display's logical pixels.
    */
    static DisplayList fromDesktop (const WorkAreaSource& workAreaWithin = {});

    /** Replaces what fromDesktop() returns, for tests; an empty function
        restores the desktop.
    */
    static void setSourceForTesting (std::function<DisplayList()> source);

    bool isEmpty() const noexcept { return displays.empty(); }
    const std::vector<Display>& all() const noexcept { return displays; }

    /** The display under a rectangle: the one whose total area has the largest
        intersection with it, the later display winning a tie, so a rectangle
        on no display still gets one. Null only when the list is empty.
    */
    const Display* displayFor (juce::Rectangle<int> area) const noexcept;

    /** The user area of the display under a rectangle, or the fallback when
        the list is empty.
    */
    juce::Rectangle<int> workAreaFor (juce::Rectangle<int> area, juce::Rectangle<int> fallback) const noexcept;

private:
    std::vector<Display> displays;
};

} // namespace VELMOR
