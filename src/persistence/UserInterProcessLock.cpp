/*
 * Builds a re-entrant lock between processes from flock() on a file and a counter in the object.
 * enter() touches the file only when the count leaves zero, and exit() releases it when the count
 * returns there; ScopedLockType pairs the two calls. The mutex guards the count, the descriptor
 * and the back-off flag, and stays held while enter() waits for the file. The count belongs to the
 * object, not to a thread.
 */
#include "persistence/UserInterProcessLock.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VELMOR
{

namespace
{

/** Creates the lock folder, readable by its owner only, with its parents. */
bool createPrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    if (! folder.getParentDirectory().createDirectory().wasOk())
        return false;

    // The mode is given at creation, so the folder is never open to others for a moment, as it
    // could be with a later chmod.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0)
        return true;

    // Another process may create the folder after the check above; that counts as success, while a
    // plain file in its place does not.
    return errno == EEXIST && folder.isDirectory();
}

} // namespace

UserInterProcessLock::UserInterProcessLock (const juce::String& lockName)
    : name (lockName)
    , lockFile (getDefaultLockFolder().getChildFile (lockName))
{
}

UserInterProcessLock::~UserInterProcessLock()
{
    const juce::ScopedLock sl (mutex);

    // One release is enough however many enter() calls are open, since they share a single flock()
    // claim.
    if (count > 0)
        unlockAndClose();
}

juce::File UserInterProcessLock::getDefaultLockFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VELMOR")
        .getChildFile ("Locks");
}

bool UserInterProcessLock::enter (int timeOutMillisecs)
{
    const juce::ScopedLock sl (mutex);

    // A nested entry succeeds whatever the time-out and leaves the file alone.
    if (count > 0)
    {
        ++count;
        return true;
    }

    if (! openAndLock (timeOutMillisecs))
        return false;

    count = 1;
    return true;
}

bool UserInterProcessLock::enterBriefly()
{
    const juce::ScopedLock sl (mutex);
    // enter() takes the mutex again, which juce::CriticalSection allows on the same thread. After
    // a failure, which costs up to 200 ms, the next calls pass 0 until one succeeds and clears the
    // flag.
    const auto entered = enter (briefWaitRanOut ? 0 : briefWait);
    briefWaitRanOut = ! entered;
    return entered;
}

UserInterProcessLock::Wait UserInterProcessLock::Wait::until (double millisecondCounter) noexcept
{
    Wait wait;
    wait.brief = false;
    wait.deadline = millisecondCounter;
    return wait;
}

UserInterProcessLock::Wait UserInterProcessLock::Wait::forAtMost (double milliseconds) noexcept
{
    return until (juce::Time::getMillisecondCounterHiRes() + milliseconds);
}

int UserInterProcessLock::Wait::remainingMilliseconds() const noexcept
{
    const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
    // Rounded up, so 0.3 ms left becomes 1 and not 0, which would give up the rest of the wait.
    return left > 0.0 ? juce::jmax (1, (int) std::ceil (left)) : 0;
}

void UserInterProcessLock::exit()
{
    const juce::ScopedLock sl (mutex);

    // Leaving a lock that is not held is a caller's mistake.
    jassert (count > 0);

    // Where jassert is compiled out, a surplus exit() is ignored and the count stays at zero.
    if (count > 0 && --count == 0)
        unlockAndClose();
}

bool UserInterProcessLock::openAndLock (int timeOutMillisecs)
{
    if (! createPrivateFolder (lockFile.getParentDirectory()))
        return false;

    // A descriptor of our own per object: flock() claims belong to the open
    // file, so closing it never drops a claim that another object holds.
    handle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (handle < 0)
        return false;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeOutMillisecs;

    for (;;)
    {
        // flock() has no time-out of its own: a negative value blocks in the kernel, any other is
        // tried again about every 2 ms until the deadline.
        const auto operation = timeOutMillisecs < 0 ? LOCK_EX : (LOCK_EX | LOCK_NB);

        if (::flock (handle, operation) == 0)
            return true;

        const auto error = errno;

        // A signal cut the call short, which says nothing about the lock, so try again.
        if (error == EINTR)
            continue;

        // The deadline is checked after an attempt, so even a time-out of 0 gets one try. With 5
        // ms, tries fall at roughly 0, 2, 4 and 6 ms.
        if (error != EWOULDBLOCK || timeOutMillisecs == 0 || juce::Time::getMillisecondCounterHiRes() >= deadline)
            break;

        juce::Thread::sleep (2);
    }

    ::close (handle);
    handle = -1;
    return false;
}

// Leaves the file on disk. If it were deleted, one process could lock the old file while another
// creates and locks a new one of the same name.
void UserInterProcessLock::unlockAndClose()
{
    if (handle < 0)
        return;

    // Unlock explicitly: a forked child may still share the open file.
    while (::flock (handle, LOCK_UN) != 0 && errno == EINTR)
    {
    }

    ::close (handle);
    handle = -1;
}

UserInterProcessLock::ScopedLockType::ScopedLockType (UserInterProcessLock& lockToUse, int timeOutMillisecs)
    : lock (lockToUse)
    , locked (lockToUse.enter (timeOutMillisecs))
{
}

UserInterProcessLock::ScopedLockType::ScopedLockType (UserInterProcessLock& lockToUse, BriefWait)
    : lock (lockToUse)
    , locked (lockToUse.enterBriefly())
{
}

// The time left is worked out on entry: with a shared moment 100 ms away, a first lock that takes
// 30 ms leaves about 70 for the second.
UserInterProcessLock::ScopedLockType::ScopedLockType (UserInterProcessLock& lockToUse, Wait wait)
    : lock (lockToUse)
    , locked (wait.isBrief() ? lockToUse.enterBriefly() : lockToUse.enter (wait.remainingMilliseconds()))
{
}

UserInterProcessLock::ScopedLockType::~ScopedLockType()
{
    // A failed entry must not call exit(), which would undo an outer enter() on the same object.
    if (locked)
        lock.exit();
}

} // namespace VELMOR
