#pragma once

#include "occupancy/OccupancyKind.h"

#include <juce_graphics/juce_graphics.h>

namespace VELMOR
{

/** One row of an occupancy file: the rectangle a running copy occupies, in
    which role, and since when.
*/
struct OccupancyEntry
{
    /** Owner id of the copy that wrote the row. */
    juce::String owner;

    /** Screen rectangle in logical desktop pixels. */
    juce::Rectangle<int> bounds;

    /** Wall-clock time of the last refresh, in seconds since 1970-01-01 UTC. */
    double updatedAt = 0.0;

    /** Wall-clock time at which the row was created; a larger value lies on top. */
    double order = 0.0;

    /** The writer's role. */
    OccupancyKind kind = OccupancyKind::ghost;

    /** Process id of the writer. */
    juce::int64 pid = 0;
};

} // namespace VELMOR
