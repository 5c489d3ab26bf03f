#pragma once

#include "persistence/UserInterProcessLock.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace VELMOR
{

/** The global ghost file: the last "ghost every copy" command, stamped with the
    wall-clock time at which it was issued. Only the newest command exists.
*/
class GlobalGhostFile
{
public:
    /** Name of the lock under which every copy reads and writes the file. */
    static constexpr const char* lockName = "VELMOR-Global-Ghost-v1";

    /** The file every copy of the user shares: the application-data folder,
        "VELMOR", "Core", "global-ghost.json".
    */
    static juce::File defaultFile();

    /** What issuing a command did. */
    struct Issue
    {
        /** True when the lock was entered; nothing is written otherwise. */
        bool locked = false;

        /** True when the new file is in place. */
        bool written = false;

        /** The stamp of the command, when the lock was entered. */
        double issuedAt = 0.0;
    };

    /** Issues a "ghost every copy" command: enters the lock (waiting briefly
        by default: a copy stopped while holding it never hangs the caller),
        stamps the command with the wall clock read while holding it, creates
        the file's folder, writes the file and leaves the lock. Every running
        copy that polls the file then sees a newer stamp: the stamp comes
        after the file's last one (and after `after`) even when the clock was
        set back since, by a millisecond.

        @param file              the global ghost file
        @param lock              the lock named lockName of the caller
        @param wallClockSeconds  the clock of the stamp, in seconds since 1970-01-01 UTC
        @param wait              how long the lock is waited for
        @param after             a stamp the caller has seen, which the new one must follow
    */
    static Issue issue (const juce::File& file, UserInterProcessLock& lock,
                        const std::function<double()>& wallClockSeconds, UserInterProcessLock::Wait wait = {},
                        double after = 0.0);

    /** The stamp of a command issued at the given time, after the given last
        stamp: the time itself, or a millisecond after the last stamp when
        the clock is not that far past it.
    */
    static double stampAfter (double last, double now) noexcept;

    /** The "issuedAt" stamp of the file, in seconds since 1970-01-01 UTC.
        0 when there is no regular file, when it is malformed or not a JSON
        object, or when "issuedAt" is missing, not a JSON number or not finite.
        The "command" is not looked at.
    */
    static double readStamp (const juce::File& file);

    /** Replaces the file with {"command": "ghost-all", "issuedAt": issuedAt},
        through a temporary sibling of its own (the file's name, ".tmp-" and a
        fresh UUID). Returns true only when the new file is in place.
    */
    static bool write (const juce::File& file, double issuedAt);
};

} // namespace VELMOR
