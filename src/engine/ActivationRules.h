#pragma once

#include "engine/EngineState.h"

#include <functional>

namespace VELMOR
{

/** When the open window leaves, as far as the keyboard focus and the window
    manager's hiding have a say in it.

    A window the pointer opened leaves as soon as the pointer does. One the
    user activated (a task bar, a pager, the window switcher) stays open
    until the pointer has been in it and left, or another window is
    activated. An activation of a ghost while another copy holds the open
    slot waits a moment for the slot. A minimised window holds no slot;
    restored, it shows the calculator, unless it was only hidden while the
    desktop was shown: then it comes back as it was.
*/
class ActivationRules final
{
public:
    /** How long (ms) an activation of a ghost waits for the open slot that
        another copy holds.
    */
    static constexpr double slotWait = 1000.0;

    /** The window is closed: a ghost, or on its way to or from one while
        nothing of it is open yet.
    */
    static bool isClosed (EngineState state) noexcept;

    /** What the engine does when the user activates its window. */
    enum class Activation
    {
        nothing, ///< held (a drag, the quiet after one), hidden, stopped, open or Shift held
        reveal,  ///< the closed window opens, taking the open slot (or waits for it)
        stayOpen ///< the leaving window stays open
    };

    /** The user activated the window in this state; `held` while a drag, or
        the quiet after one, holds the engine still. A Shift held keeps
        ghosts closed, as for the pointer (asked only of a closed window).
    */
    Activation whenActivated (EngineState state, bool held, const std::function<bool()>& shiftHeld);

    /** What the engine does about an activation waiting for the open slot, at a tick. */
    enum class SlotWait
    {
        none,    ///< no activation waits (any more)
        over,    ///< the wait is over without the slot
        tryAgain ///< the closed window tries to take the slot again
    };

    SlotWait whenSlotWaits (double now, EngineState state, bool dragging) noexcept;

    /** Another window became the active one: whether the open window leaves.
        `held` while the engine cannot leave: dragged, pinned or not open.
        Where the pointer is, is asked only of a window that may leave.
    */
    bool whenDeactivated (bool held, const std::function<bool()>& pointerInside);

    /** What the engine does when the window manager hides or shows the window. */
    enum class Hiding
    {
        nothing,     ///< no change, or a closed window hidden
        releaseSlot, ///< the open window is hidden: it holds no open slot meanwhile
        reclaimSlot, ///< the open window is shown again: it claims the open slot
        reappear,    ///< a ghost shown again as it was: it opens only once the pointer moves
        activate     ///< a closed window the user asked for: as on an activation
    };

    Hiding whenMinimisedChanged (bool nowMinimised, EngineState state) noexcept;

    /** The window opens, by the user's activation or by the pointer. */
    void opened (bool byActivation) noexcept;

    /** The window became a ghost: nothing of its opening holds any more. */
    void ghosted() noexcept;

    /** The pointer is in the open window. */
    void pointerCameIn() noexcept { pointerWasInside = true; }
    bool hasPointerBeenIn() const noexcept { return pointerWasInside; }

    /** The leaving window was activated again: it stays open until the
        pointer has been in it and left.
    */
    void activatedWhileLeaving() noexcept;

    /** The user activated the window: a hidden window comes back open. */
    void activated() noexcept;

    /** Another window was activated: whether the open window leaves (it was
        activated or the pointer has been in it, and the pointer is not on it).
    */
    bool leavesOnDeactivation (bool pointerInside) const noexcept;

    /** The window leaves because another window was activated: the pointer
        counts as having been in it from now on. Noted when the pointer never
        had been (it leaves for the keyboard alone).
    */
    void leavesForDeactivation() noexcept;

    /** The window went on to another phase: a leave for the keyboard alone is over. */
    void leavingForDeactivationEnds() noexcept { leavingForDeactivation = false; }

    /** An activation could not take the open slot: it tries again until `now + slotWait`. */
    void waitForSlot (double now) noexcept { slotWaitUntil = now + slotWait; }
    bool isWaitingForSlot() const noexcept { return slotWaitUntil > 0.0; }
    bool hasSlotWaitEnded (double now) const noexcept { return now >= slotWaitUntil; }
    void stopWaitingForSlot() noexcept { slotWaitUntil = 0.0; }

    bool isMinimised() const noexcept { return minimised; }

    /** The window manager minimised the window; `wasLeaving` when it was
        leaving then (it stays open: the window manager takes the keyboard
        away just before it hides the window, as it shows the desktop, and
        that was the hiding, not the user working elsewhere).
    */
    void minimisedNow (bool wasLeaving) noexcept;

    /** How a window restored by the window manager comes back. */
    enum class Restored
    {
        asItWas,  ///< the desktop was shown and is no longer: a ghost a ghost, an open window open
        byTheUser ///< the user asked for it: it shows the calculator
    };

    Restored restored() noexcept;

    /** The desktop is being shown (every window hidden), or no longer is. */
    void desktopShownChanged (bool shown) noexcept;

private:
    bool openedByActivation = false;
    bool pointerWasInside = false;
    bool leavingForDeactivation = false;
    bool minimised = false;
    bool desktopShown = false;

    /** The window was hidden while the desktop was being shown, and the
        user has not activated it since.
    */
    bool hiddenForShownDesktop = false;
    double slotWaitUntil = 0.0;
};

} // namespace VELMOR
