#pragma once

#include "app/ApplicationDescriptor.h"
#include "engine/WindowManagerAnswers.h"
#include "occupancy/Resolution.h"
#include "persistence/DisplayList.h"
#include "persistence/PersistentState.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace VELMOR
{

/** Where the engine's window and its ghost are, and where they were saved.

    The full window's rectangle (its calculator face) and the ghost's parked
    rectangle each come with the placement the settings file keeps for it,
    and the two are written together; the window and its ghost are kept
    centred on each other (a moved window takes its ghost along, a moved
    ghost its window). This also holds what the window manager made of the
    engine's moves (WindowManagerAnswers), which narrows the work areas the
    places are looked for in.
*/
class WindowPlaces final
{
public:
    /** Ghosts go where the ghost scale (read afresh at each use) and the
        minimum size make them; the displays are read afresh at each use too.
    */
    WindowPlaces (std::function<DisplayList()> displays, std::function<double()> ghostScale,
                  ApplicationDescriptor::Size minimumGhostSize);

    /** Work area used when the desktop reports no display. */
    static juce::Rectangle<int> fallbackWorkArea() noexcept { return { 0, 0, 1920, 1080 }; }

    /** The full window's rectangle (calculator face). */
    juce::Rectangle<int> window() const noexcept { return windowBounds; }

    /** The ghost as made from the window when it last ghosted, before it was parked. */
    juce::Rectangle<int> ghost() const noexcept { return ghostBounds; }

    /** Where the ghost is parked. */
    juce::Rectangle<int> ghostTarget() const noexcept { return parkedGhost; }

    /** The placements the settings file keeps. */
    const SavedPlacement& savedWindow() const noexcept { return savedWindowPlace; }
    const SavedPlacement& savedGhost() const noexcept { return savedGhostPlace; }

    /** What the window manager made of the engine's moves. */
    WindowManagerAnswers& answers() noexcept { return windowManager; }
    const WindowManagerAnswers& answers() const noexcept { return windowManager; }

    /** The displays now. */
    DisplayList displays() const;

    /** The work area of the display under a rectangle, as far as the window
        manager was seen to allow it.
    */
    juce::Rectangle<int> workAreaFor (juce::Rectangle<int> area) const;

    /** A rectangle moved off the panels of its display. */
    juce::Rectangle<int> keptOffPanels (juce::Rectangle<int> bounds) const;

    /** A placement of a rectangle on the present displays. */
    SavedPlacement capture (juce::Rectangle<int> bounds) const;

    /** The first place of the window at start-up, from the saved placements:
        recovered onto the displays (a first start puts it wholly inside the
        work area), off the panels.
    */
    juce::Rectangle<int> startingPlace (const PersistentState& saved, juce::Rectangle<int> defaultBounds) const;

    /** Takes the saved placements as they were loaded. */
    void restore (const PersistentState& saved);

    /** The window is here; so is its saved placement. */
    void windowAt (juce::Rectangle<int> bounds);

    /** The window moved here: it and its saved placement, with the ghost
        centred on it.
    */
    void windowMovedTo (juce::Rectangle<int> bounds);

    /** The ghost is parked here: it and its saved placement, with the window
        centred on it.
    */
    void ghostMovedTo (juce::Rectangle<int> bounds);

    /** The saved placements take these rectangles, the window's and the ghost's alone. */
    void saveWindowAt (juce::Rectangle<int> bounds) { savedWindowPlace = capture (bounds); }
    void saveGhostAt (juce::Rectangle<int> bounds) { savedGhostPlace = capture (bounds); }

    /** Makes the ghost of the window and parks it where `reserve` finds room
        (or where it is made, without an answer); a ghost displaced from its
        place takes the window along.
    */
    using Reserve = std::function<std::optional<Resolution> (juce::Rectangle<int> ghost, juce::Rectangle<int> area)>;
    void parkGhost (const Reserve& reserve);

    /** Where the window opens from a ghost that is here: its own place on the
        displays, around the ghost where that is mostly off the screen, wholly
        on the ghost's screen and off its panels. The window takes that place.
    */
    juce::Rectangle<int> openFrom (juce::Rectangle<int> ghost);

private:
    void alignWindowToGhost();
    void alignGhostToWindow();

    std::function<DisplayList()> displaySource;
    std::function<double()> ghostScale;
    ApplicationDescriptor::Size minimumGhostSize;
    WindowManagerAnswers windowManager;
    juce::Rectangle<int> windowBounds;
    juce::Rectangle<int> ghostBounds;
    juce::Rectangle<int> parkedGhost;
    SavedPlacement savedWindowPlace;
    SavedPlacement savedGhostPlace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowPlaces)
};

} // namespace VELMOR
