#include "engine/RestSchedule.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace VELMOR
{

bool RestSchedule::isDue (double now, double last, double interval) noexcept
{
    return now - last >= interval - busyPeriod;
}

int RestSchedule::period (double now, const Wants& wants) const
{
    auto due = now + visiblePeriod;

    if (wants.pointerLook.has_value())
        due = now + *wants.pointerLook;

    // The window manager catching up with the engine's last move counts as
    // motion too; so does a check a shared file's change asked for. A ghost
    // looks for another place at once when asked to, otherwise with the
    // heartbeat.
    if (wants.busy || settingsCheckDue || openSlotCheckDue ||
        (wants.ghostMayMove && (overlapCheckDue || lastOverlapCheck <= 0.0)))
        due = now + busyPeriod;

    if (savePending)
        due = std::min (due, savePendingSince + saveDelay);

    if (now < quietUntil)
        due = std::min (due, quietUntil);

    return juce::jlimit (busyPeriod, visiblePeriod, (int) std::ceil (due - now));
}

bool RestSchedule::takeOverlapCheck (double now) noexcept
{
    if (! overlapCheckDue && ! isDue (now, lastOverlapCheck, overlapCheckInterval))
        return false;

    lastOverlapCheck = now;
    overlapCheckDue = false;
    return true;
}

bool RestSchedule::takeSettingsCheck (double now) noexcept
{
    if (! settingsCheckDue && ! isDue (now, lastSettingsCheck, settingsCheckInterval))
        return false;

    lastSettingsCheck = now;
    settingsCheckDue = false;
    return true;
}

void RestSchedule::saveSoon (double now) noexcept
{
    savePending = true;
    savePendingSince = now;
}

} // namespace VELMOR
