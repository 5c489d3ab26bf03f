#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace VELMOR
{

/** Reports changes to the files in a few folders, through the kernel's
    inotify, on the message thread: JUCE's event loop watches the
    notification descriptor, so nothing polls. A file written whole (a
    temporary sibling moved over it), written in place, or removed is
    reported by its name.

    A folder that does not exist yet, or was removed, is watched once it
    exists again and watchFolders() is called. Without inotify, or without
    a message loop, nothing is ever reported: the caller keeps a slow check
    of its own as a fallback.
*/
class SharedFolderWatch final
{
public:
    SharedFolderWatch();
    ~SharedFolderWatch();

    /** Watches these folders from now on (those already watched stay as they are). */
    void watchFolders (const juce::Array<juce::File>& folders);

    /** Whether changes in this folder are reported (it is watched and the
        message loop reads the reports).
    */
    bool isWatching (const juce::File& folder) const;

    /** The inotify events that count as a change: a file closed after
        writing, moved in or out, removed. Bytes written over a file that its
        writer keeps open (a heartbeat: see HeldJsonFile) are no change.
    */
    static const juce::uint32 watchedEvents;

    /** Called on the message thread with the folder and the name of each changed file. */
    std::function<void (const juce::File& folder, const juce::String& name)> onChange;

private:
    void readNotifications();

    struct Watched
    {
        juce::File folder;
        juce::uint64 inode = 0; ///< a folder removed and made again is another one
    };

    int fd = -1;
    bool registered = false;
    std::map<int, Watched> watched;

    JUCE_DECLARE_NON_COPYABLE (SharedFolderWatch)
};

} // namespace VELMOR
