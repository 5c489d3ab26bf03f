#pragma once

#include "SavedPlacement.h"
#include "Settings.h"

namespace VELMOR
{

/** Everything the settings file keeps: the appearance settings and the last
    placements of the full window and of the ghost.
*/
struct PersistentState
{
    Settings settings;
    SavedPlacement visible;
    SavedPlacement ghost;
};

} // namespace VELMOR
