#pragma once

#include "persistence/SharedFolderWatch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace VELMOR::test
{

/** Runs `save` the given number of times while another thread keeps looking
    at the file, and returns how often that thread found no file there. A save
    that puts its new file in place in one step is never caught without one.
*/
inline int timesFoundMissing (const juce::File& file, int saves, const std::function<void()>& save)
{
    std::atomic<bool> running{ true };
    std::atomic<int> missing{ 0 };

    std::thread reader (
        [&]
        {
            while (running)
                if (! file.existsAsFile())
                    ++missing;
        });

    for (int i = 0; i < saves; ++i)
        save();

    running = false;
    reader.join();
    return missing;
}

/** The names of the files and folders in a folder, hidden ones included,
    sorted and joined with ", ".
*/
inline std::string namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());

    names.sort (false);
    return names.joinIntoString (", ").toStdString();
}

/** Listens to a folder as other copies of the program do: for files closed
    after writing, moved in or out, and removed.
*/
class FolderWatch
{
public:
    explicit FolderWatch (const juce::File& watched)
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch (fd, watched.getFullPathName().toRawUTF8(), SharedFolderWatch::watchedEvents);
    }

    ~FolderWatch() { ::close (fd); }

    /** True when anything was heard since the last call. */
    bool heardSomething() const
    {
        char buffer[4096];
        bool heard = false;

        while (::read (fd, buffer, sizeof (buffer)) > 0)
            heard = true;

        return heard;
    }

private:
    int fd;

    JUCE_DECLARE_NON_COPYABLE (FolderWatch)
};

} // namespace VELMOR::test
