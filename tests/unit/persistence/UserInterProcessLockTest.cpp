/*
 * Tests a named lock, backed by a file in the user's data folder, that keeps processes of one user
 * apart. Forked children try the lock while the test holds it and report back through their exit
 * code; other tests use a second lock object in the same process as the rival. Covered are nested
 * entry, unbounded, timed and brief waits, release by exit() or destruction, and file system
 * errors. The timing tests compare measured milliseconds with margins, so their sleeps and limits
 * belong together.
 */
#include "persistence/UserInterProcessLock.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VELMOR
{
namespace
{

constexpr auto lockName = "VELMOR-Test-Lock-v1";

/** Runs a check in a separate process and returns its exit code (-1 if it did not exit). */
template <typename Check>
int inOtherProcess (Check&& check)
{
    // The child works on a copy of the test's memory, so nothing but the exit code comes back. It
    // leaves through _exit, which skips the exit handlers and buffered output it inherited from
    // the test program.
    const auto child = ::fork();

    if (child == 0)
        ::_exit (check() ? 0 : 1);

    int status = 0;

    if (::waitpid (child, &status, 0) != child || ! WIFEXITED (status))
        return -1;

    return WEXITSTATUS (status);
}

/** True when another process could take the lock right now. */
bool freeForOtherProcesses()
{
    return inOtherProcess (
               []
               {
                   // A lock obtained here is released when this object goes out of scope, so
                   // asking does not change the answer for the next caller.
                   UserInterProcessLock other (lockName);
                   return other.enter (0);
               }) == 0;
}

mode_t permissionsOf (const juce::File& file)
{
    struct stat info
    {
    };
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    // Masks off the file type bits, leaving the permission, set-id and sticky bits. The struct
    // starts zeroed, so a failed stat gives 0 and matches no expected mode.
    return info.st_mode & 07777;
}

//==============================================================================
TEST (UserInterProcessLockTest, LockFileIsPrivateToTheUser)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("VELMOR")
                            .getChildFile ("Locks");
    UserInterProcessLock lock (lockName);
    EXPECT_EQ (lock.getLockFile(), folder.getChildFile (lockName));
    // Constructing the lock touches nothing on disk; folder and file appear with the first
    // enter().
    EXPECT_FALSE (folder.exists());

    ASSERT_TRUE (lock.enter());
    EXPECT_EQ (permissionsOf (folder), static_cast<mode_t> (0700));
    EXPECT_EQ (permissionsOf (lock.getLockFile()), static_cast<mode_t> (0600));
    lock.exit();
}

TEST (UserInterProcessLockTest, OtherProcessesWaitUntilTheLastExit)
{
    UserInterProcessLock lock (lockName);
    // -1 waits without limit and 0 tries once. Entering twice through the same object nests, so
    // two exits are needed before others get in.
    ASSERT_TRUE (lock.enter (-1));
    ASSERT_TRUE (lock.enter (0));
    EXPECT_FALSE (freeForOtherProcesses());

    lock.exit();
    EXPECT_FALSE (freeForOtherProcesses());

    lock.exit();
    EXPECT_TRUE (freeForOtherProcesses());
}

TEST (UserInterProcessLockTest, UnboundedWaitEndsWhenTheHolderLeaves)
{
    UserInterProcessLock lock (lockName);
    ASSERT_TRUE (lock.enter());

    // Forks directly, because inOtherProcess() waits for the child, and here the parent has to go
    // on and release the lock.
    const auto child = ::fork();

    if (child == 0)
    {
        UserInterProcessLock other (lockName);
        ::_exit (other.enter (-1) ? 0 : 1);
    }

    juce::Thread::sleep (200);
    int status = 0;
    // With WNOHANG, 0 means that the child is still running and therefore still waiting. The sleep
    // before gives it time to reach enter().
    EXPECT_EQ (::waitpid (child, &status, WNOHANG), 0) << "the other process did not wait";

    lock.exit();
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

TEST (UserInterProcessLockTest, TimeOutGivesUp)
{
    UserInterProcessLock lock (lockName);
    ASSERT_TRUE (lock.enter());

    EXPECT_EQ (inOtherProcess (
                   []
                   {
                       UserInterProcessLock other (lockName);
                       // Covers both the single try and a wait that runs out after 50 ms.
                       return ! other.enter (0) && ! other.enter (50);
                   }),
               0);
    lock.exit();
}

TEST (UserInterProcessLockTest, BriefWaitGivesUpOnceThenOnlyTriesUntilTheLockIsFree)
{
    auto holder = std::make_unique<UserInterProcessLock> (lockName);
    ASSERT_TRUE (holder->enter());
    UserInterProcessLock lock (lockName);

    const auto timed = [&lock]
    {
        // Returns whether the lock was entered and how many milliseconds the attempt took.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto entered = lock.enterBriefly();
        return std::make_pair (entered, juce::Time::getMillisecondCounterHiRes() - start);
    };

    const auto [first, firstWait] = timed();
    EXPECT_FALSE (first);
    // One millisecond of slack allows for rounding between the wait and this clock.
    EXPECT_GE (firstWait, UserInterProcessLock::briefWait - 1);

    // The holder is stuck: each later attempt only tries.
    for (int i = 0; i < 3; ++i)
    {
        const auto [again, wait] = timed();
        EXPECT_FALSE (again);
        // Half the brief wait separates a mere try from a real wait while leaving room for a busy
        // machine.
        EXPECT_LT (wait, UserInterProcessLock::briefWait / 2);
    }

    holder.reset();
    // This success also ends the state in which attempts merely try.
    EXPECT_TRUE (timed().first);
    lock.exit();

    // Entered again, the next wait is the brief wait once more.
    holder = std::make_unique<UserInterProcessLock> (lockName);
    ASSERT_TRUE (holder->enter());
    const auto [last, lastWait] = timed();
    EXPECT_FALSE (last);
    EXPECT_GE (lastWait, UserInterProcessLock::briefWait - 1);

    {
        // The attempt above already used up the brief wait, so this one just tries. A scoped lock
        // that did not enter must not exit the lock either.
        const UserInterProcessLock::ScopedLockType scoped (lock, UserInterProcessLock::briefly);
        EXPECT_FALSE (scoped.isLocked());
    }

    holder.reset();
    const UserInterProcessLock::ScopedLockType scoped (lock, UserInterProcessLock::briefly);
    EXPECT_TRUE (scoped.isLocked());
}

TEST (UserInterProcessLockTest, LocksEnteredUpToOneMomentShareItAndEachIsTriedOnceItHasPassed)
{
    UserInterProcessLock first (lockName), second ("VELMOR-Test-Lock-v2");
    auto holder = std::make_unique<UserInterProcessLock> (lockName);
    ASSERT_TRUE (holder->enter());

    // A wait that ran out does not make a later wait up to a moment brief.
    EXPECT_FALSE (first.enterBriefly());

    // The holder leaves after 300 ms, within the moment 1 s away.
    const auto wait = UserInterProcessLock::Wait::forAtMost (1000.0);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The task holds a reference to holder, so it has to finish before that variable goes away;
    // get() below waits for it.
    auto leaving = std::async (std::launch::async,
                               [&holder]
                               {
                                   juce::Thread::sleep (300);
                                   holder.reset();
                               });
    {
        const UserInterProcessLock::ScopedLockType scoped (first, wait);
        EXPECT_TRUE (scoped.isLocked());
        // The lower bound shows that the lock was really waited for: 250 leaves slack below the
        // 300 ms sleep.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 250.0);
    }
    leaving.get();

    // Once the moment has passed, a free lock is still entered.
    const auto passed = UserInterProcessLock::Wait::forAtMost (0.0);
    // Time left is reported as 0 once the moment has passed, not as a negative number, which
    // enter() would take as no limit.
    EXPECT_EQ (passed.remainingMilliseconds(), 0);
    const UserInterProcessLock::ScopedLockType scoped (second, passed);
    EXPECT_TRUE (scoped.isLocked());
    EXPECT_TRUE (UserInterProcessLock::Wait().isBrief());
}

TEST (UserInterProcessLockTest, AnotherObjectOfTheSameNameNeverReleasesTheHolder)
{
    UserInterProcessLock holder (lockName);
    ASSERT_TRUE (holder.enter());

    {
        UserInterProcessLock second (lockName);
        // The second object is destroyed right after failing to enter. Neither step may drop the
        // lock the first one holds, which the check from another process below confirms.
        EXPECT_FALSE (second.enter (0));
    }

    EXPECT_FALSE (freeForOtherProcesses());
    holder.exit();
    EXPECT_TRUE (freeForOtherProcesses());
}

TEST (UserInterProcessLockTest, DestructionReleasesAHeldLock)
{
    {
        UserInterProcessLock lock (lockName);
        ASSERT_TRUE (lock.enter());
        // Entered twice and left without an exit(), so destruction has to release the lock
        // whatever the nesting depth.
        ASSERT_TRUE (lock.enter());
    }

    EXPECT_TRUE (freeForOtherProcesses());
}

TEST (UserInterProcessLockTest, ScopedLockEntersAndLeaves)
{
    UserInterProcessLock lock (lockName);

    {
        const UserInterProcessLock::ScopedLockType scoped (lock);
        EXPECT_TRUE (scoped.isLocked());
        EXPECT_FALSE (freeForOtherProcesses());
    }

    EXPECT_TRUE (freeForOtherProcesses());
}

TEST (UserInterProcessLockTest, FileSystemErrorsFailToEnter)
{
    const auto folder = UserInterProcessLock::getDefaultLockFolder();
    UserInterProcessLock lock (lockName);

    // A file stands where the folder should be.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    // An error must end even an unlimited wait, since waiting would not make the folder usable.
    EXPECT_FALSE (lock.enter (-1));
    ASSERT_TRUE (folder.deleteFile());

    // A folder stands where the lock file should be.
    ASSERT_TRUE (folder.getChildFile (lockName).createDirectory().wasOk());
    EXPECT_FALSE (lock.enter (-1));
    ASSERT_TRUE (folder.getChildFile (lockName).deleteRecursively());

    // The same object enters once the obstacles are gone, so earlier failures leave no lasting
    // state in it.
    EXPECT_TRUE (lock.enter (-1));
    lock.exit();
}

} // namespace
} // namespace VELMOR
