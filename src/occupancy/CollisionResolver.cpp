/*
 * Places a rectangle among others by trying a finite list of positions and scoring them. The list
 * holds the fitted rectangle, spots around its neighbours and a coarse grid. nearestAvailable runs
 * the search: a first pass looks for the nearest free candidate, and a second, reached only when
 * none is free, looks for the least overlap. settledPlace and openingPlace build on it, for a
 * ghost already standing and a window about to open. No state is kept between calls, so a caller
 * such as GhostRegistry must pass rows that stay valid while it acts on the answer.
 */
#include "occupancy/CollisionResolver.h"

#include <cstdint>
#include <limits>

namespace VELMOR
{

namespace
{

// Only the candidate is grown, so the gap counts once between two rectangles. Touching edges do
// not intersect: with gap 8, a candidate spanning 100 to 150 grows to 92 to 158, and a neighbour
// starting at 158 leaves it free.
bool isBlocked (juce::Rectangle<int> candidate, const std::vector<juce::Rectangle<int>>& occupied, int gap)
{
    const juce::Rectangle<int> grown (candidate.getX() - gap, candidate.getY() - gap,
                                      juce::jmax (0, candidate.getWidth() + 2 * gap),
                                      juce::jmax (0, candidate.getHeight() + 2 * gap));

    for (const auto& o : occupied)
        if (grown.intersects (o))
            return true;

    return false;
}

// The halves round down, but the candidates of one search share one size, so the rounding shifts
// their centres alike and does not disturb the comparison.
juce::Point<int> centreOf (juce::Rectangle<int> r)
{
    return { r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2 };
}

double squaredDistance (juce::Point<int> a, juce::Point<int> b)
{
    const auto dx = static_cast<double> (a.x) - static_cast<double> (b.x);
    const auto dy = static_cast<double> (a.y) - static_cast<double> (b.y);
    return dx * dx + dy * dy;
}

// The overlap score is kept in 32 bits; the arithmetic wraps instead of
// overflowing so that absurdly large rectangles cannot cause undefined behaviour.
std::int32_t wrappingAdd (std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (a) + static_cast<std::uint32_t> (b));
}

std::int32_t wrappingMultiply (std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (a) * static_cast<std::uint32_t> (b));
}

std::int32_t overlapScore (juce::Rectangle<int> candidate, const std::vector<juce::Rectangle<int>>& occupied)
{
    std::int32_t sum = 0;

    for (const auto& o : occupied)
    {
        const auto width = juce::jmin (candidate.getRight(), o.getRight()) - juce::jmax (candidate.getX(), o.getX());
        const auto height = juce::jmin (candidate.getBottom(), o.getBottom()) - juce::jmax (candidate.getY(), o.getY());

        // Both extents must be positive: rectangles apart on both axes give two negative numbers,
        // whose product would look like a shared area.
        if (width > 0 && height > 0)
            sum = wrappingAdd (sum, wrappingMultiply (width, height));
    }

    return sum;
}

// The order matters, since the search keeps the earliest candidate on a full tie. Positions beside
// a neighbour may lie outside the area; the caller fits them in before testing them.
std::vector<juce::Rectangle<int>> buildCandidates (juce::Rectangle<int> fitted,
                                                   const std::vector<juce::Rectangle<int>>& occupied,
                                                   juce::Rectangle<int> area, int gap)
{
    const auto w = fitted.getWidth();
    const auto h = fitted.getHeight();

    std::vector<juce::Rectangle<int>> candidates;
    candidates.reserve (8 * occupied.size() + static_cast<size_t> (CollisionResolver::reservedGridCandidates));
    candidates.push_back (fitted);

    for (const auto& o : occupied)
    {
        // With a neighbour at x 200, 100 wide, a width of 50 and gap 8, left is 142 (ending at
        // 192) and right is 308: exactly the gap on either side, which isBlocked accepts.
        const auto left = o.getX() - w - gap;
        const auto right = o.getX() + o.getWidth() + gap;
        const auto above = o.getY() - h - gap;
        const auto below = o.getY() + o.getHeight() + gap;

        candidates.push_back ({ left, fitted.getY(), w, h });
        candidates.push_back ({ right, fitted.getY(), w, h });
        candidates.push_back ({ fitted.getX(), above, w, h });
        candidates.push_back ({ fitted.getX(), below, w, h });
        candidates.push_back ({ left, above, w, h });
        candidates.push_back ({ left, below, w, h });
        candidates.push_back ({ right, above, w, h });
        candidates.push_back ({ right, below, w, h });
    }

    const auto lastX = area.getRight() - w;
    const auto lastY = area.getBottom() - h;

    // The last positions are inclusive, but the grid need not reach them: in an area from 0 to
    // 1920 a width of 100 gives lastX 1820, and the last column stands at 1808.
    if (lastX >= area.getX() && lastY >= area.getY())
        for (auto y = area.getY(); y <= lastY; y += CollisionResolver::gridStep)
            for (auto x = area.getX(); x <= lastX; x += CollisionResolver::gridStep)
                candidates.push_back ({ x, y, w, h });

    return candidates;
}

} // namespace

Resolution CollisionResolver::nearestAvailable (juce::Rectangle<int> preferred,
                                                const std::vector<juce::Rectangle<int>>& occupied,
                                                juce::Rectangle<int> area, int gap)
{
    const auto fitted = fitInto (preferred, area);

    if (occupied.empty() || ! isBlocked (fitted, occupied, gap))
    {
        // A rectangle cut to the area's size counts as moved even when its position stayed the
        // same.
        const auto moved = fitted.getPosition() != preferred.getPosition() || preferred.getWidth() > area.getWidth() ||
                           preferred.getHeight() > area.getHeight();
        return { fitted, moved, false };
    }

    const auto candidates = buildCandidates (fitted, occupied, area, gap);
    const auto target = centreOf (fitted);

    bool foundFree = false;
    juce::Rectangle<int> best;
    auto bestDistance = std::numeric_limits<double>::max();

    for (const auto& candidate : candidates)
    {
        // Fitting comes before the test because it can push a candidate back onto the neighbour it
        // was meant to avoid: a left of -48 becomes 0.
        const auto c = fitInto (candidate, area);

        if (isBlocked (c, occupied, gap))
            continue;

        const auto distance = squaredDistance (centreOf (c), target);

        if (! foundFree || distance < bestDistance)
        {
            foundFree = true;
            best = c;
            bestDistance = distance;
        }
    }

    if (foundFree)
        return { best, best != preferred, false };

    // Blocked does not mean covered: a candidate that only breaks the gap scores 0 here, and the
    // result is still marked overlapping.
    best = fitted;
    auto bestScore = std::numeric_limits<std::int32_t>::max();
    bestDistance = std::numeric_limits<double>::max();

    for (const auto& candidate : candidates)
    {
        const auto c = fitInto (candidate, area);
        const auto score = overlapScore (c, occupied);
        const auto distance = squaredDistance (centreOf (c), target);

        // Overlap decides first; distance only separates equal scores.
        if (score < bestScore || (score == bestScore && distance < bestDistance))
        {
            best = c;
            bestScore = score;
            bestDistance = distance;
        }
    }

    return { best, best != preferred, true };
}

Resolution CollisionResolver::settledPlace (juce::Rectangle<int> current,
                                           const std::vector<juce::Rectangle<int>>& occupied,
                                           juce::Rectangle<int> area, int gap)
{
    const auto fitted = fitInto (current, area);

    if (occupied.empty() || ! isBlocked (fitted, occupied, gap))
        return { fitted, fitted != current, false };

    const auto nearest = nearestAvailable (current, occupied, area, gap);

    if (! nearest.overlapping)
        return nearest;

    // No free place: the least-overlapping answer from here is another place
    // than here even when it is hardly better, and every such move gives the
    // others a new overlap to answer. Only a move that at least halves the
    // overlap, by a fair part of the ghost's own size, is worth one.
    const auto here = static_cast<juce::int64> (overlapScore (fitted, occupied));
    const auto there = static_cast<juce::int64> (overlapScore (nearest.bounds, occupied));
    const auto worthwhile =
        static_cast<juce::int64> (fitted.getWidth()) * fitted.getHeight() / worthwhileOverlapShare;

    // For a 160 by 160 ghost, worthwhile is 25600 / 16 = 1600. Going from 4000 to 2000 passes both
    // tests; from 3000 to 1500 halves the overlap but saves too little, so the ghost stays. One
    // that only breaks the gap has nothing to save and stays too.
    if (there <= here / 2 && here - there >= worthwhile)
        return nearest;

    return { fitted, fitted != current, true };
}

Resolution CollisionResolver::openingPlace (juce::Rectangle<int> preferred,
                                            const std::vector<juce::Rectangle<int>>& open,
                                            const std::vector<juce::Rectangle<int>>& pinned, juce::Rectangle<int> area,
                                            int gap)
{
    auto windows = open;
    windows.insert (windows.end(), pinned.begin(), pinned.end());

    // The place the user left the window in is kept while no open window
    // lies under it, even part off the screen.
    if (! isBlocked (preferred, windows, 0))
        return { preferred, false, false };

    // The gap applies only once the window has to move; the test above used 0, so a window merely
    // touching another keeps its place.
    const auto beside = nearestAvailable (preferred, windows, area, gap);

    if (! beside.overlapping)
        return beside;

    // With nothing pinned this returns the preferred rectangle fitted into the area.
    // GhostRegistry::claimOpeningPlace then marks the visible rows that the answer intersects.
    return nearestAvailable (preferred, pinned, area, gap);
}

int CollisionResolver::overlapArea (juce::Rectangle<int> rectangle, const std::vector<juce::Rectangle<int>>& occupied)
{
    return overlapScore (rectangle, occupied);
}

// Fitting an already fitted rectangle into the same area changes nothing, so candidates keep their
// common size through the search.
juce::Rectangle<int> CollisionResolver::fitInto (juce::Rectangle<int> r, juce::Rectangle<int> area)
{
    const auto width = juce::jmin (r.getWidth(), area.getWidth());
    const auto height = juce::jmin (r.getHeight(), area.getHeight());

    auto x = r.getX();
    auto y = r.getY();

    // The lower bound is tested first, so an area smaller than the rectangle
    // still puts it at the area's origin.
    if (x < area.getX())
        x = area.getX();
    else if (x > area.getRight() - width)
        x = area.getRight() - width;

    if (y < area.getY())
        y = area.getY();
    else if (y > area.getBottom() - height)
        y = area.getBottom() - height;

    return { x, y, width, height };
}

} // namespace VELMOR
