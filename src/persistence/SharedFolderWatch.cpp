/*
 * Turns inotify events on a set of folders into onChange calls. watchFolders() fills a map from
 * watch descriptor to folder and, once that map has an entry and a message manager exists, hands
 * the inotify descriptor to JUCE's event loop. The loop then calls readNotifications(), which uses
 * the same map to find the folder of each event.
 */
#include "persistence/SharedFolderWatch.h"

#include <juce_events/juce_events.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace VELMOR
{
const juce::uint32 SharedFolderWatch::watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

SharedFolderWatch::SharedFolderWatch()
    : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
}

SharedFolderWatch::~SharedFolderWatch()
{
    // Unregister first: the callback captures this, and a closed descriptor number may be given to
    // another file while the loop still polls it.
    if (registered)
        juce::LinuxEventLoop::unregisterFdCallback (fd);

    if (fd >= 0)
        ::close (fd);
}

void SharedFolderWatch::watchFolders (const juce::Array<juce::File>& folders)
{
    if (fd < 0)
        return;

    for (const auto& folder : folders)
    {
        struct stat info{};

        // A missing folder is skipped without being remembered, so the caller has to pass it again
        // later.
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            continue;

        const auto inode = static_cast<juce::uint64> (info.st_ino);
        // The path alone is not enough: when another inode now stands behind it, a new watch is
        // needed even if the old entry is still in the map.
        const auto known = std::any_of (watched.begin(), watched.end(), [&] (const auto& entry)
                                        { return entry.second.folder == folder && entry.second.inode == inode; });

        if (known)
            continue;

        const auto watch = inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), watchedEvents | IN_ONLYDIR);

        if (watch >= 0)
            watched[watch] = { folder, inode };
    }

    // Without a message manager the flag stays false, so a later call can still register.
    if (! registered && ! watched.empty() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        registered = true;
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { readNotifications(); });
    }
}

bool SharedFolderWatch::isWatching (const juce::File& folder) const
{
    return registered
           && std::any_of (watched.begin(), watched.end(), [&] (const auto& entry) { return entry.second.folder == folder; });
}

void SharedFolderWatch::readNotifications()
{
    // Changes are gathered first and reported after the loop, so a callback that calls
    // watchFolders() cannot alter the map while events are being matched.
    std::vector<std::pair<juce::File, juce::String>> changes;
    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        const auto length = ::read (fd, buffer, sizeof (buffer));

        // The descriptor is non-blocking, so an emptied queue ends the loop with -1 instead of
        // stalling the message thread.
        if (length <= 0)
            break;

        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            // Records vary in size: a header plus len bytes of name. Advance before any continue,
            // or the loop would read the same record for ever.
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            const auto found = watched.find (event->wd);

            if (found == watched.end())
                continue;

            // The folder itself went away: it is watched again once it is back.
            if ((event->mask & IN_IGNORED) != 0)
            {
                watched.erase (found);
                continue;
            }

            if (event->len > 0)
            {
                auto change = std::make_pair (found->second.folder, juce::String::fromUTF8 (event->name));

                // Writing a.tmp and renaming it to a.json gives three events but, read in one go,
                // two reports: a.tmp and a.json.
                if (std::find (changes.begin(), changes.end(), change) == changes.end())
                    changes.push_back (std::move (change));
            }
        }
    }

    if (onChange)
        for (const auto& [folder, name] : changes)
            onChange (folder, name);
}

} // namespace VELMOR
