#pragma once

#include "occupancy/GhostRegistry.h"
#include "persistence/PersistentState.h"
#include "persistence/SettingsStore.h"
#include "persistence/SharedFolderWatch.h"
#include "persistence/UserInterProcessLock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace VELMOR
{

/** The files this copy shares with the other running copies: the settings
    file (SettingsStore), the occupancy files (GhostRegistry) and, for
    watching, the global ghost file. It watches their folders and tells
    which file changed, and keeps how the occupancy files stood after this
    copy's own last writes, so that its own heartbeat is no news.
*/
class SharedFiles final
{
public:
    /** The shared files another copy may change. */
    enum class Kind
    {
        occupancy,  ///< either occupancy file
        settings,   ///< the settings file
        globalGhost ///< the global ghost file
    };

    /** The files of an application, on a wall clock shared with the other copies. */
    SharedFiles (const juce::String& applicationIdentifier, GhostRegistry::WallClock wallClock);

    SettingsStore& store() noexcept { return settingsStore; }
    const SettingsStore& store() const noexcept { return settingsStore; }
    GhostRegistry& registry() noexcept { return ghostRegistry; }
    const GhostRegistry& registry() const noexcept { return ghostRegistry; }

    /** Writes the settings file (see SettingsStore::save). */
    bool save (const PersistentState& state, UserInterProcessLock::Wait wait = {});

    /** Watches the shared files' folders from now on, the global ghost file's
        among them, and tells each change of a shared file to `onChange`.
    */
    void watch (const juce::File& globalGhostFile, std::function<void (Kind)> onChange);

    /** Watches again the folders that were removed and made again. */
    void watchAgain();

    /** Whether changes to the global ghost file are reported. */
    bool isGlobalGhostFileWatched() const;

    /** The occupancy files as they stand now count as this copy's own writes. */
    void noteOwnOccupancyWrites() { ownOccupancyWrites = occupancyStamps(); }

    /** What changed in the occupancy files since this copy's own last writes. */
    struct OccupancyNews
    {
        bool visibleFile = false; ///< the visible occupancy file
        bool anyFile = false;     ///< either file
    };

    OccupancyNews occupancyNews() const;

    /** What a change of a shared file asks this copy to look at. */
    enum class Check
    {
        none,       ///< nothing: this copy's own write, or nothing this copy cares about
        openSlot,   ///< whether a copy opening over the open window asked it to step aside
        overlap,    ///< whether the ghost overlaps another copy
        settings,   ///< another copy's settings
        globalGhost ///< a global ghost command
    };

    /** Only a ghost keeps its distance from the others, and an open window
        that is not pinned looks whether a copy opening over it asked it to
        step aside; this copy's own heartbeat is no news.
    */
    Check checkFor (Kind file, bool openAndUnpinned, bool ghost) const;

private:
    /** File number and modification time of each occupancy file (ghost, visible). */
    using FileStamps = std::array<std::array<juce::int64, 3>, 2>;
    FileStamps occupancyStamps() const;
    juce::Array<juce::File> watchedFolders() const;

    SettingsStore settingsStore;
    GhostRegistry ghostRegistry;
    SharedFolderWatch folderWatch;
    juce::File globalGhost;
    FileStamps ownOccupancyWrites{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFiles)
};

} // namespace VELMOR
