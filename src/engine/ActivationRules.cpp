#include "engine/ActivationRules.h"

#include <utility>

namespace VELMOR
{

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
