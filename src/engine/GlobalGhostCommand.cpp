#include "engine/GlobalGhostCommand.h"

#include "engine/RestSchedule.h"

namespace VELMOR
{

GlobalGhostCommand::GlobalGhostCommand (std::function<double()> wallClockSeconds, juce::File fileToUse)
    : wallClock (std::move (wallClockSeconds))
    , file (std::move (fileToUse))
{
}

void GlobalGhostCommand::ignoreEarlierCommands()
{
    lastCommand = GlobalGhostFile::readStamp (file);
}

bool GlobalGhostCommand::isPollDue (double now, bool changesReported) const noexcept
{
    return pollDue || RestSchedule::isDue (now, lastPoll, changesReported ? reportedFileCheckInterval : pollInterval);
}

bool GlobalGhostCommand::poll (double now, const std::function<bool()>& obey)
{
    lastPoll = now;
    pollDue = false;

    const UserInterProcessLock::ScopedLockType scoped (lock, UserInterProcessLock::briefly);

    // Busy (the copy that issues the command may still hold it, or every
    // copy reads at once): the next tick reads again.
    if (! scoped.isLocked())
    {
        pollDue = true;
        return false;
    }

    const auto issued = GlobalGhostFile::readStamp (file);

    if (issued <= lastCommand + newerThanMargin)
        return false;

    lastCommand = issued;
    return obey();
}

void GlobalGhostCommand::give (double now)
{
    // The lock may be busy for a moment (another copy polls or issues): the
    // command is then written by a later tick.
    if (issue ({}))
        return;

    owed = true;
    givenAt = now;
}

void GlobalGhostCommand::retry (double now)
{
    if (now - givenAt > retryTime)
        owed = false;
    else
        issue (UserInterProcessLock::Wait::forAtMost (0.0));
}

void GlobalGhostCommand::settle (UserInterProcessLock::Wait wait)
{
    if (owed)
        issue (wait);
}

bool GlobalGhostCommand::issue (UserInterProcessLock::Wait wait)
{
    const auto issued = GlobalGhostFile::issue (file, lock, wallClock, wait, lastCommand);

    if (! issued.locked)
        return false;

    lastCommand = issued.issuedAt;
    owed = false;
    return true;
}

} // namespace VELMOR
