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

    EngineState state() const { return engine.state(); }
    PersistentState persistentState() const { return engine.persistentState(); }
    juce::Rectangle<int> visibleBounds() const { return engine.windowPlaces().window(); }
    juce::Rectangle<int> ghostBounds() const { return engine.windowPlaces().ghost(); }
    juce::Rectangle<int> ghostTarget() const { return engine.windowPlaces().ghostTarget(); }
    bool settingsOpen() const { return engine.settingsOpen; }
    bool pointerWasInside() const { return engine.activation.hasPointerBeenIn(); }
    bool savePending() const { return engine.schedule.isSavePending(); }
    const GhostRegistry& registry() const { return engine.sharedFiles().registry(); }
    const SettingsStore& store() const { return engine.sharedFiles().store(); }
};

} // namespace VELMOR
