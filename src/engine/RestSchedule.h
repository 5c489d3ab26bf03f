#pragma once

#include <optional>
#include <utility>

namespace VELMOR
{

/** When the engine's timer next wakes while the engine rests (the window
    shown, or a ghost), and which of its slower checks fall due on a tick.

    At rest the engine ticks only for the heartbeat of its rows; the shared
    files changing, the pointer moving and the user's gestures wake it. A
    check a shared file's change asks for runs at the next tick; without a
    reported change it runs when its interval is up. A save waits for
    saveDelay after the change that asked for it, and for a moment after a
    drag the engine keeps quiet.
*/
class RestSchedule final
{
public:
    /** Timer periods, in milliseconds: the heartbeat at rest, a ghost
        looking at a moving pointer, and timed phases and waits.
    */
    static constexpr int visiblePeriod = 1500;
    static constexpr int ghostPeriod = 33;
    static constexpr int busyPeriod = 16;

    static constexpr double saveDelay = 180.0;
    static constexpr double overlapCheckInterval = 1000.0;

    /** How often the settings file is checked for another copy's changes
        when no change was reported, in milliseconds.
    */
    static constexpr double settingsCheckInterval = 1000.0;
    static constexpr double quietPeriodAfterDrag = 350.0;

    /** Whether a check last run at `last` is due at `now`: a tick may come a
        moment before the interval is up, and it counts, rather than waking
        again right after.
    */
    static bool isDue (double now, double last, double interval) noexcept;

    /** What the engine itself waits for at this tick. */
    struct Wants
    {
        /** In how many ms a moving pointer is to be looked at again. */
        std::optional<int> pointerLook;

        /** Something is under way (an answer from the window manager, an
            activation waiting for the open slot, a command owed): tick
            every busyPeriod.
        */
        bool busy = false;

        /** The window is a ghost that may still move: its overlap checks count. */
        bool ghostMayMove = false;
    };

    /** The timer period (ms) for the engine at rest. */
    int period (double now, const Wants& wants) const;

    /** The occupancy files changed: a ghost looks at the next tick whether it
        overlaps another copy.
    */
    void overlapMayHaveChanged() noexcept { overlapCheckDue = true; }

    /** A ghost looks for another place at once (it moved, or the work area changed). */
    void checkOverlapAtOnce() noexcept { lastOverlapCheck = 0.0; }

    /** Whether an overlap check is due now; taking it counts it as done. */
    bool takeOverlapCheck (double now) noexcept;

    /** The visible occupancy file changed: an open window looks at the next
        tick whether a copy opening over it asked it to step aside.
    */
    void openSlotMayHaveChanged() noexcept { openSlotCheckDue = true; }

    /** Whether the open slot is to be looked at now; taking it counts it as done. */
    bool takeOpenSlotCheck() noexcept { return std::exchange (openSlotCheckDue, false); }

    /** The settings file changed: another copy's settings are read at the next tick. */
    void settingsMayHaveChanged() noexcept { settingsCheckDue = true; }

    /** Whether the settings are to be read now; taking it counts it as done. */
    bool takeSettingsCheck (double now) noexcept;

    /** The placement changed: it is saved saveDelay from now. */
    void saveSoon (double now) noexcept;
    bool isSavePending() const noexcept { return savePending; }
    bool isSaveDue (double now) const noexcept { return savePending && now - savePendingSince >= saveDelay; }
    void saved() noexcept { savePending = false; }

    /** After a drag the engine keeps quiet for a moment: no hover, no move. */
    void keepQuietFrom (double now) noexcept { quietUntil = now + quietPeriodAfterDrag; }
    void endQuiet() noexcept { quietUntil = 0.0; }
    bool isQuiet (double now) const noexcept { return now < quietUntil; }

private:
    bool overlapCheckDue = false;
    bool settingsCheckDue = false;
    bool openSlotCheckDue = false;
    bool savePending = false;
    double lastOverlapCheck = 0.0;
    double lastSettingsCheck = 0.0;
    double savePendingSince = 0.0;
    double quietUntil = 0.0;
};

} // namespace VELMOR
