#pragma once

#include <juce_core/juce_core.h>

namespace VELMOR
{

/** A named lock shared by every process of the current user.

    Processes that use the same name exclude each other while one of them holds
    the lock. The lock is a file of that name in a folder of the user's own
    application data ("VELMOR"/"Locks", created readable by the owner only),
    so no other account can see, hold or break it.

    Within one object the lock is re-entrant: every successful enter() must be
    balanced by one exit(), and the lock is released at the last one. Two
    objects of the same name hold separate claims, even inside one process, so
    one thread must not nest them. The lock is also released when the object is
    destroyed or the process ends.
*/
class UserInterProcessLock final
{
public:
    /** How long, in milliseconds, a lock entered on the message thread is
        waited for. A healthy copy holds a lock for well under a millisecond;
        with sixteen copies on two cores busy with other work, 999 waits in
        1000 end within 100 ms (bench/LockWaitBench). Running out means the
        holder is stopped, hung or starved, and the caller treats the lock as
        not available (its operation is skipped or refused, and retried on a
        later tick).
    */
    static constexpr int briefWait = 200;

    /** Asks ScopedLockType for the brief wait with back-off of enterBriefly(). */
    struct BriefWait
    {
    };

    static constexpr BriefWait briefly{};

    /** How long an operation waits for its lock: briefly (as enterBriefly()
        does, the default), or up to a moment of the millisecond counter
        (juce::Time::getMillisecondCounterHiRes()). Several locks entered one
        after another up to one moment share that bound; a lock whose moment
        has passed is still tried once.
    */
    class Wait
    {
    public:
        /** The brief wait of enterBriefly(). */
        Wait() = default;

        /** Up to the given moment of the millisecond counter. */
        static Wait until (double millisecondCounter) noexcept;

        /** Up to the given number of milliseconds from now. */
        static Wait forAtMost (double milliseconds) noexcept;

        /** True for the brief wait. */
        bool isBrief() const noexcept { return brief; }

        /** Milliseconds left until the moment, 0 once it has passed (never -1,
            which would wait without limit).
        */
        int remainingMilliseconds() const noexcept;

    private:
        bool brief = true;
        double deadline = 0.0;
    };

    /** Creates a lock with the given name, which must be usable as a file name.
        Nothing is touched on disk until the lock is entered.
    */
    explicit UserInterProcessLock (const juce::String& lockName);

    /** Releases the lock if it is still held. */
    ~UserInterProcessLock();

    /** Waits for the lock and takes it.

        @param timeOutMillisecs  how long to wait: -1 waits without limit, 0 only tries once.
        @returns true when the lock is held; false when the time ran out, or when
                 the lock's folder or file could not be created or locked.
    */
    bool enter (int timeOutMillisecs = -1);

    /** Waits for the lock at most briefWait milliseconds, for callers that must
        never stall the interface. Once such a wait has run out, later calls
        only try once, without waiting, until the lock is entered again: a
        lock held by a stopped process costs one wait, not one per attempt.

        @returns true when the lock is held; false when it is not available.
    */
    bool enterBriefly();

    /** Gives back one successful enter(); the lock is released at the last one. */
    void exit();

    /** The lock's name. */
    const juce::String& getName() const noexcept { return name; }

    /** The file that carries the lock. */
    const juce::File& getLockFile() const noexcept { return lockFile; }

    /** The folder in which locks are kept by default: the user's
        application-data folder, "VELMOR", "Locks".
    */
    static juce::File getDefaultLockFolder();

    /** Enters a lock for as long as it lives, and leaves it again if it was entered. */
    class ScopedLockType final
    {
    public:
        /** Enters the lock, waiting as long as the time-out allows. */
        explicit ScopedLockType (UserInterProcessLock& lockToUse, int timeOutMillisecs = -1);

        /** Enters the lock with enterBriefly(). */
        ScopedLockType (UserInterProcessLock& lockToUse, BriefWait);

        /** Enters the lock briefly, or waiting up to the wait's moment. */
        ScopedLockType (UserInterProcessLock& lockToUse, Wait wait);

        /** Leaves the lock if it was entered. */
        ~ScopedLockType();

        /** True when the lock was entered. */
        bool isLocked() const noexcept { return locked; }

    private:
        UserInterProcessLock& lock;
        bool locked;

        JUCE_DECLARE_NON_COPYABLE (ScopedLockType)
    };

private:
    bool openAndLock (int timeOutMillisecs);
    void unlockAndClose();

    const juce::String name;
    const juce::File lockFile;
    juce::CriticalSection mutex;
    int handle = -1;
    int count = 0;
    bool briefWaitRanOut = false;

    JUCE_DECLARE_NON_COPYABLE (UserInterProcessLock)
};

} // namespace VELMOR
