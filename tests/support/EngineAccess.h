#pragma once

#include "engine/Engine.h"

namespace VELMOR
{

/** Test access to the engine: runs its timer callback by hand and reads its
    private state.
*/
struct EngineAccess
{
    Engine& engine;

    void tick() { engine.timerCallback(); }

    /** The timer's period in milliseconds, or 0 when the timer is stopped. */
    int timerPeriod() const { return engine.isTimerRunning() ? engine.getTimerInterval() : 0; }

    EngineState state() const { return engine.state; }
    const PersistentState& persistentState() const { return engine.persistentState; }
    juce::Rectangle<int> visibleBounds() const { return engine.visibleBounds; }
    juce::Rectangle<int> ghostBounds() const { return engine.ghostBounds; }
    juce::Rectangle<int> ghostTarget() const { return engine.ghostTarget; }
    bool settingsOpen() const { return engine.settingsOpen; }
    bool pointerWasInside() const { return engine.activation.hasPointerBeenIn(); }
    bool savePending() const { return engine.schedule.isSavePending(); }
    GhostRegistry& registry() { return engine.registry; }
    const SettingsStore& store() const { return engine.store; }
};

} // namespace VELMOR
