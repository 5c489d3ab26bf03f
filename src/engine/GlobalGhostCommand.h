#pragma once

#include "engine/GlobalGhostFile.h"
#include "persistence/UserInterProcessLock.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace VELMOR
{

/** The "ghost every copy" command as one copy gives and hears it through the
    global ghost file.

    A copy polls the file when it changes (and, behind that, on a slower
    interval, for file systems that do not report changes) and obeys a stamp
    newer than the last one it saw; one issued before it started is not
    obeyed. A command given while the file's lock is busy is written by a
    later tick, for a short while only: obeyed much later, it would ghost
    windows the user has gone on working in.
*/
class GlobalGhostCommand final
{
public:
    /** How often (ms) the file is polled when its changes are not reported,
        and when they are.
    */
    static constexpr double pollInterval = 1000.0;
    static constexpr double reportedFileCheckInterval = 10000.0;

    /** How long (ms) a command given while the lock is busy is tried again. */
    static constexpr double retryTime = 2000.0;

    /** Two stamps closer than this (seconds) are the same command. */
    static constexpr double newerThanMargin = 1.0e-6;

    /** Reads and writes `file`, stamping commands with the wall clock (seconds). */
    explicit GlobalGhostCommand (std::function<double()> wallClockSeconds,
                                 juce::File file = GlobalGhostFile::defaultFile());

    const juce::File& getFile() const noexcept { return file; }

    /** A command already in the file is not obeyed (the copy just started). */
    void ignoreEarlierCommands();

    /** The file changed: it is polled at the next tick. */
    void fileChanged() noexcept { pollDue = true; }

    /** A poll is asked for at the next tick (the file changed, or its lock was busy). */
    bool isPollWanted() const noexcept { return pollDue; }

    /** Whether the file is to be polled now, `changesReported` when the
        folder's changes are reported.
    */
    bool isPollDue (double now, bool changesReported) const noexcept;

    /** Reads the file under its lock, briefly, and for a newer command than
        any seen calls `obey`, still holding the lock: the copies obeying one
        command start their ghosts one after another, each seeing the rows of
        those before it. Returns what `obey` returned, or false. A busy lock
        asks for another poll at the next tick.
    */
    bool poll (double now, const std::function<bool()>& obey);

    /** The user gives the command: written now, or owed while the lock is busy. */
    void give (double now);

    /** A command could not be written yet. */
    bool isOwed() const noexcept { return owed; }

    /** A later tick: the owed command is written if the lock is free, or
        dropped once retryTime has passed.
    */
    void retry (double now);

    /** At quit, a command still owed is written, waiting for the lock as given. */
    void settle (UserInterProcessLock::Wait wait);

private:
    bool issue (UserInterProcessLock::Wait wait);

    std::function<double()> wallClock;
    juce::File file;
    UserInterProcessLock lock{ GlobalGhostFile::lockName };
    double lastCommand = 0.0;
    double lastPoll = 0.0;
    double givenAt = 0.0;
    bool pollDue = false;
    bool owed = false;
};

} // namespace VELMOR
