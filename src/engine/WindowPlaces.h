#pragma once

#include "app/ApplicationDescriptor.h"
#include "app/WindowHost.h"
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
    places are looked for in: it makes the engine's own moves of the window
    and takes the window manager's answers to them, and the window's reports
    of moves nobody asked for.
*/
class WindowPlaces final
{
public:
    /** Places for this window, on the engine's clock (ms). Ghosts go where
        the ghost scale (read afresh at each use) and the minimum size make
        them; the displays are read afresh at each use too.
    */
    WindowPlaces (WindowHost& window, std::function<double()> clock, std::function<DisplayList()> displays,
                  std::function<double()> ghostScale, ApplicationDescriptor::Size minimumGhostSize);

    /** What the window shows, as far as its places go. */
    enum class Shown
    {
        ghost,         ///< the ghost at rest
        window,        ///< the full window at rest (calculator face)
        settingsPanel, ///< the full window with the settings panel open
        changing,      ///< a timed phase: the window is on its way
        stopped        ///< the engine has stopped
    };

    /** Called when the engine is to wait for the window manager's answer to a move. */
    std::function<void()> onAwait;

    /** The engine's own move of the window (not taken for the user's). */
    void moveWindow (juce::Rectangle<int> bounds);

    /** The engine's own change of the window's resize rules (the window
        re-lays itself out and reports that as a resize).
    */
    void setWindowResizable (bool resizable);

    /** The engine is moving the window itself now. */
    bool isMovingWindow() const noexcept { return movingWindow; }

    /** From now on the engine waits for the window manager's answer to its move here. */
    void await (juce::Rectangle<int> asked);

    /** Takes the window manager's answer to the engine's last move once it
        came. `showAgain` is called when an answer came (a compositing window
        manager that fell behind may still show a frame of another size).
        Returns where the window manager keeps the window or the ghost at
        rest when that is not where it was asked to be: the window or the
        ghost takes that place.
    */
    std::optional<juce::Rectangle<int>> takeAnswer (Shown shown, double now, const std::function<void()>& showAgain);

    /** The window reported a move or resize: true when the window or the
        ghost at rest takes it as the user's (the placements changed).
    */
    bool windowReported (Shown shown);

    /** Moves the window or the ghost at rest onto its display's work area
        (never shrunk); true when it moved.
    */
    bool bringOntoDisplays (Shown shown);

    /** Moves the window at rest off the panels of its display; where it moved to, if it did. */
    std::optional<juce::Rectangle<int>> moveWindowOffPanels();

    /** Where the ghost is now: where it was sent last while the window
        manager still works through the engine's earlier moves.
    */
    juce::Rectangle<int> ghostNow() const;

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
    bool restoreAskedSize (juce::Rectangle<int> reported, Shown shown);
    void alignWindowToGhost();
    void alignGhostToWindow();

    WindowHost& host;
    std::function<double()> clock;
    std::function<DisplayList()> displaySource;
    std::function<double()> ghostScale;
    ApplicationDescriptor::Size minimumGhostSize;
    WindowManagerAnswers windowManager;
    juce::Rectangle<int> windowBounds;
    juce::Rectangle<int> ghostBounds;
    juce::Rectangle<int> parkedGhost;
    SavedPlacement savedWindowPlace;
    SavedPlacement savedGhostPlace;
    bool movingWindow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowPlaces)
};

} // namespace VELMOR
