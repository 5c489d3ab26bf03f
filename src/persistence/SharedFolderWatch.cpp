#include "persistence/SharedFolderWatch.h"

#include <juce_events/juce_events.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace VELMOR
{
namespace
{

constexpr uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

} // namespace

SharedFolderWatch::SharedFolderWatch()
    : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
}

SharedFolderWatch::~SharedFolderWatch()
{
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
        const auto known = std::any_of (folderByWatch.begin(), folderByWatch.end(),
                                        [&folder] (const auto& entry) { return entry.second == folder; });

        if (known || ! folder.isDirectory())
            continue;

        const auto watch = inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), watchedEvents | IN_ONLYDIR);

        if (watch >= 0)
            folderByWatch[watch] = folder;
    }

    if (! registered && ! folderByWatch.empty() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        registered = true;
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { readNotifications(); });
    }
}

void SharedFolderWatch::readNotifications()
{
    std::vector<std::pair<juce::File, juce::String>> changes;
    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        const auto length = ::read (fd, buffer, sizeof (buffer));

        if (length <= 0)
            break;

        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            const auto found = folderByWatch.find (event->wd);

            if (found == folderByWatch.end())
                continue;

            // The folder itself went away: it is watched again once it is back.
            if ((event->mask & IN_IGNORED) != 0)
            {
                folderByWatch.erase (found);
                continue;
            }

            if (event->len > 0)
            {
                auto change = std::make_pair (found->second, juce::String::fromUTF8 (event->name));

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
