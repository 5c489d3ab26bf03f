/*
 * Sorts reports of changed files in the shared folders into a Kind, and turns a Kind into the
 * check it calls for. For the occupancy files, checkFor() compares inode and modification time
 * with the stamps kept by noteOwnOccupancyWrites(). That method has to run after this copy's own
 * writes, or they would count as news.
 */
#include "engine/SharedFiles.h"

#include <utility>

#include <sys/stat.h>

namespace VELMOR
{

SharedFiles::SharedFiles (const juce::String& applicationIdentifier, GhostRegistry::WallClock wallClock)
    : settingsStore (applicationIdentifier)
    , ghostRegistry (applicationIdentifier, std::move (wallClock))
{
}

bool SharedFiles::save (const PersistentState& state, UserInterProcessLock::Wait wait)
{
    return settingsStore.save (state, wait);
}

void SharedFiles::watch (const juce::File& globalGhostFile, std::function<void (Kind)> onChange)
{
    // Set before watchAgain(), which takes the third folder from it; the handler below reads it
    // too.
    globalGhost = globalGhostFile;

    folderWatch.onChange = [this, onChange = std::move (onChange)] (const juce::File& folder, const juce::String& name)
    {
        const auto& ghostFile = ghostRegistry.ghostFile;
        const auto& settingsFile = settingsStore.getFile();

        if (folder == ghostFile.getParentDirectory() &&
            (name == ghostFile.getFileName() || name == ghostRegistry.visibleFile.getFileName()))
            onChange (Kind::occupancy);
        else if (folder == settingsFile.getParentDirectory() && name == settingsFile.getFileName())
            onChange (Kind::settings);
        else if (folder == globalGhost.getParentDirectory() && name == globalGhost.getFileName())
            onChange (Kind::globalGhost);
    };

    watchAgain();
}

void SharedFiles::watchAgain()
{
    folderWatch.watchFolders (watchedFolders());
}

juce::Array<juce::File> SharedFiles::watchedFolders() const
{
    return { ghostRegistry.ghostFile.getParentDirectory(), settingsStore.getFile().getParentDirectory(),
             globalGhost.getParentDirectory() };
}

bool SharedFiles::isGlobalGhostFileWatched() const
{
    return folderWatch.isWatching (globalGhost.getParentDirectory());
}

SharedFiles::OccupancyNews SharedFiles::occupancyNews() const
{
    const auto stamps = occupancyStamps();
    // Index 1 is the visible file. If just the ghost file was replaced, this gives { false, true
    // }: a ghost then checks its overlap, while an open window has nothing to do.
    return { stamps[1] != ownOccupancyWrites[1], stamps != ownOccupancyWrites };
}

SharedFiles::Check SharedFiles::checkFor (Kind file, bool openAndUnpinned, bool ghost) const
{
    if (file == Kind::settings)
        return Check::settings;

    if (file == Kind::globalGhost)
        return Check::globalGhost;

    const auto news = occupancyNews();

    if (openAndUnpinned && news.visibleFile)
        return Check::openSlot;

    return ghost && news.anyFile ? Check::overlap : Check::none;
}

SharedFiles::FileStamps SharedFiles::occupancyStamps() const
{
    // Every write moves a new file over the old one: a new file, a new
    // modification time.
    FileStamps stamps{};
    // The order must match the indices used in occupancyNews(): ghost first, visible second.
    const juce::File* files[] = { &ghostRegistry.ghostFile, &ghostRegistry.visibleFile };

    for (size_t i = 0; i < stamps.size(); ++i)
    {
        struct stat info
        {
        };

        // A file that cannot be read by stat keeps its zero stamp, so its removal after an own
        // write counts as a change.
        if (::stat (files[i]->getFullPathName().toRawUTF8(), &info) == 0)
            stamps[i] = { static_cast<juce::int64> (info.st_ino), static_cast<juce::int64> (info.st_mtim.tv_sec),
                          static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    }

    return stamps;
}

} // namespace VELMOR
