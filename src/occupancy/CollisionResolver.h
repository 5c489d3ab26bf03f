#pragma once

#include "occupancy/Resolution.h"

#include <vector>

namespace VELMOR
{

/** Finds, inside a screen area, the place nearest to a preferred rectangle that
    keeps a free margin to every rectangle already taken. Stateless and pure.
*/
class CollisionResolver final
{
public:
    /** Returns the nearest free place for preferred within area, keeping gap
        pixels clear of every occupied rectangle.

        The preferred rectangle is first fitted into the area (cut to the area's
        size, then moved inside it). If it is not blocked it comes back as it
        is; otherwise the candidates are the fitted rectangle itself, eight
        positions around every occupied rectangle (sides, then corners) and a
        16-pixel grid over the area, and the free one whose centre is nearest
        to the fitted rectangle's centre wins (the earliest on a tie). When
        every candidate is blocked, the one that overlaps the occupied
        rectangles least is returned with overlapping set.
    */
    static Resolution nearestAvailable (juce::Rectangle<int> preferred,
                                        const std::vector<juce::Rectangle<int>>& occupied, juce::Rectangle<int> area,
                                        int gap);

    /** Where a rectangle that already stands at current should be among the
        occupied ones: where it is, fitted into the area, while that place
        keeps the gap; otherwise the nearest free place (as nearestAvailable
        finds it). When no place is free it moves only to one that overlaps
        the occupied rectangles at most half as much as where it stands, by
        at least 1 / worthwhileOverlapShare of its own area, and otherwise
        stays, with overlapping set either way.

        So a crowd of ghosts with more members than room comes to rest: each
        move lowers the total overlap of the crowd (or, when free, the number
        of gaps it breaks), and a ghost that cannot do better stays put until
        something around it changes.
    */
    static Resolution settledPlace (juce::Rectangle<int> current, const std::vector<juce::Rectangle<int>>& occupied,
                                    juce::Rectangle<int> area, int gap);

    /** Where a window that opens at preferred goes among the windows that
        are already open: where it is asked for, as it is, while it covers
        none of them; otherwise the nearest place inside area that keeps gap
        pixels clear of every one (as nearestAvailable finds it). Where no
        such place exists, the open windows that may step aside (open, not
        pinned) are not counted, and the answer is the nearest place that
        keeps clear of the pinned ones (or overlaps them least, with
        overlapping set): the open windows it then covers are to step aside.
    */
    static Resolution openingPlace (juce::Rectangle<int> preferred, const std::vector<juce::Rectangle<int>>& open,
                                    const std::vector<juce::Rectangle<int>>& pinned, juce::Rectangle<int> area,
                                    int gap);

    /** The sum of the areas the rectangle shares with each occupied
        rectangle (the gap not counted), as the least-overlap search scores it.
    */
    static int overlapArea (juce::Rectangle<int> rectangle, const std::vector<juce::Rectangle<int>>& occupied);

    /** Cuts a rectangle to the area's width and height, then moves it just
        inside the area (testing the area's left and top edges first).
    */
    static juce::Rectangle<int> fitInto (juce::Rectangle<int> rectangle, juce::Rectangle<int> area);

    /** A ghost with no free place moves to a less overlapping one only when
        that removes at least this share (1 / n) of its own area in overlap.
    */
    static constexpr int worthwhileOverlapShare = 16;

    /** Step of the grid of fallback positions, in pixels. */
    static constexpr int gridStep = 16;

    /** Grid positions reserved up front besides the eight per occupied rectangle. */
    static constexpr int reservedGridCandidates = 4096;

private:
    CollisionResolver() = delete;
};

} // namespace VELMOR
