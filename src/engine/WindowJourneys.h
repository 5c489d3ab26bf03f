#pragma once

#include "app/RevealCause.h"
#include "app/WindowHost.h"
#include "engine/ActivationRules.h"
#include "engine/EngineTransitions.h"
#include "engine/PointerWatch.h"
#include "engine/RestSchedule.h"
#include "engine/WindowFaces.h"
#include "engine/WindowPlaces.h"
#include "occupancy/GhostRegistry.h"

#include <functional>

namespace VELMOR
{

/** The window's journeys between its two faces: the shrink into the ghost,
    the ghost's glide to a free place, and the growth back into the full
    window. Each journey's start and end says what happens to the window, its
    places, its rows among the other copies and the saved placements; which
    phase the engine is in it says through the engine's one way to change its
    state (EngineTransitions, applied by the engine).
*/
class WindowJourneys final
{
public:
    /** What a journey asks of the engine that runs it. */
    struct Machine
    {
        /** Where the engine stands. */
        std::function<EngineState()> state;
        /** Applies a transition of the table. */
        std::function<void (EngineEvent)> enter;
        /** Follows the pointer around the ghost from now on, then applies a transition. */
        std::function<void (EngineEvent)> followPointer;
        /** The ghost opens only once the pointer moves away from where it is now. */
        std::function<void()> anchorPointer;
        /** How far the running phase is (0 to 1, or beyond) at this time. */
        std::function<double (double now)> progressAt;
        /** Saves the settings file now. */
        std::function<void()> save;
        /** Transitions glide (the user's setting and the desktop allow it). */
        std::function<bool()> animates;
        /** The window is pinned. */
        std::function<bool()> pinned;
        /** The monotonic time in milliseconds. */
        std::function<double()> now;
    };

    WindowJourneys (Machine machine, WindowHost& host, WindowPlaces& places, WindowFaces& faces,
                    GhostRegistry& registry, PointerWatch& pointerWatch, ActivationRules& activation,
                    RestSchedule& schedule);

    /** Starts the shrink of the window (or of a growth turned back) into its
        ghost, at a free place reserved among the other copies' ghosts; without
        animation the window becomes the ghost at once.
    */
    void shrinkIntoGhost();

    /** Starts the growth of the ghost back into the full window, taking the
        open slot's place the other copies already gave it.
    */
    void growIntoWindow (RevealCause cause);

    /** Draws the running journey's frame at this time, and ends the journey
        (or turns the shrink into a glide) once its phase is over.
    */
    void step (double now);

    /** A ghost that lies on another copy's ghost, or off the work area, moves
        to the nearest free place. Returns whether it moved.
    */
    bool moveGhostOffOthers();

private:
    void glide (juce::Rectangle<int> from, juce::Rectangle<int> to);
    void animate (EngineEvent event, juce::Rectangle<int> from, juce::Rectangle<int> to);
    void arriveAsGhost();
    void arriveAsWindow();

    Machine machine;
    WindowHost& host;
    WindowPlaces& places;
    WindowFaces& faces;
    GhostRegistry& registry;
    PointerWatch& pointerWatch;
    ActivationRules& activation;
    RestSchedule& schedule;

    JUCE_DECLARE_NON_COPYABLE (WindowJourneys)
};

} // namespace VELMOR
