#pragma once

#include "engine/Engine.h"

namespace VELMOR
{

/** Test access to the engine through its public interface: drives its
    timer by hand and reads what the tests check.
*/
struct EngineAccess
{
    Engine& engine;

    void tick() { engine.runTimerTick(); }

    /** The timer's period in milliseconds, or 0 when the timer is stopped. */
    int timerPeriod() const { return engine.timerPeriod(); }

    EngineState state() const { return engine.state(); }
    PersistentState persistentState() const { return engine.persistentState(); }
    juce::Rectangle<int> visibleBounds() const { return engine.windowPlaces().window(); }
    juce::Rectangle<int> ghostBounds() const { return engine.windowPlaces().ghost(); }
    juce::Rectangle<int> ghostTarget() const { return engine.windowPlaces().ghostTarget(); }
    bool settingsOpen() const { return engine.isSettingsOpen(); }
    bool pointerWasInside() const { return engine.activationRules().hasPointerBeenIn(); }
    bool savePending() const { return engine.restSchedule().isSavePending(); }
    const GhostRegistry& registry() const { return engine.sharedFiles().registry(); }
    const SettingsStore& store() const { return engine.sharedFiles().store(); }
};

} // namespace VELMOR
