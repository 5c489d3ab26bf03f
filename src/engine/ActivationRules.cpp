#include "engine/ActivationRules.h"

#include <utility>

namespace VELMOR
{

bool ActivationRules::isClosed (EngineState state) noexcept
{
    return state == EngineState::ghost || state == EngineState::hoverPending || state == EngineState::ghosting ||
           state == EngineState::settling;
}

ActivationRules::Activation ActivationRules::whenActivated (EngineState state, bool held,
                                                            const std::function<bool()>& shiftHeld)
{
    // The user asked for a hidden window: when it comes back, it opens.
    activated();

    if (held || state == EngineState::stopped || minimised)
        return Activation::nothing;

    if (isClosed (state))
        return shiftHeld() ? Activation::nothing : Activation::reveal;

    if (state != EngineState::leaving)
        return Activation::nothing;

    activatedWhileLeaving();
    return Activation::stayOpen;
}

ActivationRules::SlotWait ActivationRules::whenSlotWaits (double now, EngineState state, bool dragging) noexcept
{
    if (! isWaitingForSlot())
        return SlotWait::none;

    if (hasSlotWaitEnded (now))
    {
        stopWaitingForSlot();
        return SlotWait::over;
    }

    // Opened meanwhile, or taken by the user: nothing waits any more.
    if (! isClosed (state) || dragging)
    {
        stopWaitingForSlot();
        return SlotWait::none;
    }

    return SlotWait::tryAgain;
}

bool ActivationRules::whenDeactivated (bool held, const std::function<bool()>& pointerInside)
{
    stopWaitingForSlot();
    return ! held && ! minimised && leavesOnDeactivation (pointerInside());
}

ActivationRules::Hiding ActivationRules::whenMinimisedChanged (bool nowMinimised, EngineState state) noexcept
{
    if (state == EngineState::stopped || nowMinimised == minimised)
        return Hiding::nothing;

    const auto open = state == EngineState::visible || state == EngineState::leaving;

    if (nowMinimised)
    {
        // The window manager takes the keyboard away just before it hides
        // the window (as it shows the desktop): the leave that started then
        // was the hiding, not the user working elsewhere.
        minimisedNow (state == EngineState::leaving);
        return open ? Hiding::releaseSlot : Hiding::nothing;
    }

    // The desktop came back: the window comes back as it was.
    if (restored() == Restored::asItWas)
        return state == EngineState::visible ? Hiding::reclaimSlot : Hiding::reappear;

    if (state != EngineState::visible)
        return Hiding::activate;

    // Restored: the calculator is shown and stays until the user works
    // elsewhere, as after an activation.
    opened (true);
    return Hiding::reclaimSlot;
}

void ActivationRules::opened (bool byActivation) noexcept
{
    openedByActivation = byActivation;
    pointerWasInside = ! byActivation;
    slotWaitUntil = 0.0;
}

void ActivationRules::ghosted() noexcept
{
    openedByActivation = false;
    slotWaitUntil = 0.0;
}

void ActivationRules::activatedWhileLeaving() noexcept
{
    openedByActivation = ! pointerWasInside || openedByActivation;
    pointerWasInside = false;
}

void ActivationRules::activated() noexcept
{
    if (minimised)
        hiddenForShownDesktop = false;
}

bool ActivationRules::leavesOnDeactivation (bool pointerInside) const noexcept
{
    return (openedByActivation || pointerWasInside) && ! pointerInside;
}

void ActivationRules::leavesForDeactivation() noexcept
{
    leavingForDeactivation = ! pointerWasInside;
    pointerWasInside = true;
}

void ActivationRules::minimisedNow (bool wasLeaving) noexcept
{
    minimised = true;
    hiddenForShownDesktop = desktopShown;
    slotWaitUntil = 0.0;

    if (wasLeaving && leavingForDeactivation)
        pointerWasInside = false;

    leavingForDeactivation = false;
}

ActivationRules::Restored ActivationRules::restored() noexcept
{
    minimised = false;

    if (std::exchange (hiddenForShownDesktop, false))
        return Restored::asItWas;

    return Restored::byTheUser;
}

void ActivationRules::desktopShownChanged (bool shown) noexcept
{
    desktopShown = shown;

    // The window manager may hide the windows just before it says so.
    if (shown && minimised)
        hiddenForShownDesktop = true;
}

} // namespace VELMOR
