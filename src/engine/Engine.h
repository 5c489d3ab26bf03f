#pragma once

#include "app/ApplicationDescriptor.h"
#include "app/WindowHost.h"
#include "engine/ActivationRules.h"
#include "engine/EngineSources.h"
#include "engine/EngineState.h"
#include "engine/EngineTransitions.h"
#include "engine/EventLoopTimer.h"
#include "engine/GlobalGhostCommand.h"
#include "engine/PointerWatch.h"
#include "engine/RestSchedule.h"
#include "engine/SharedFiles.h"
#include "engine/WindowFaces.h"
#include "engine/WindowJourneys.h"
#include "engine/WindowPlaces.h"
#include "persistence/PersistentState.h"
#include "persistence/UserInterProcessLock.h"

#include <juce_events/juce_events.h>

namespace VELMOR
{

/** The ghost engine: a timer-driven state machine that turns the main window
    into its ghost when the pointer leaves it, and back into the full window
    when the pointer rests on the ghost. It keeps the settings and the saved
    window and ghost placements, coordinates with the other running copies
    through the occupancy files and the global ghost file, and drives the
    window only through WindowHost. Everything runs on the message thread.

    The states and their transitions are one table, EngineTransitions
    (state × event → next state and what the timer does), applied in one
    place, enter(): every state change goes through it.

    The engine keeps the states and their transitions. What it asks before a
    transition lives with its collaborators: when it wakes at rest and which
    checks fall due (RestSchedule), what the pointer around a ghost and over
    the window makes it do (PointerWatch), what the keyboard focus and the
    window manager's hiding make it do (ActivationRules) and the "ghost every
    copy" command (GlobalGhostCommand). What it decided reaches the window
    through WindowPlaces (where the window and its ghost are and were saved,
    the engine's own moves and the window manager's answers to them) and
    WindowFaces (what the window shows), and the window's way into its ghost
    and back runs in WindowJourneys; SharedFiles holds the files shared with
    the other running copies.
*/
class Engine : private EventLoopTimer
{
public:
    /** How long, in milliseconds, shutdown() waits in all for the locks of
        its final save and of the removal of this copy's rows: at logout every
        copy quits at once and each holds a lock for a moment, yet logout is
        never held up for long.
    */
    static constexpr double quitLockWait = 1500.0;

    /** Creates the engine for a window. Reads and writes no file, starts no
        timer and calls nothing on the window.
    */
    Engine (WindowHost& host, ApplicationDescriptor descriptor, EngineSources sources = {});

    /** Shuts down (if that has not happened yet). */
    ~Engine() override;

    /** Loads the settings file, places the window and shows the calculator
        face, claims the window's place among the running copies, starts the
        timer and saves. Runs once, before the window is shown.
    */
    void start();

    /** Saves the placement of the window or ghost, removes this copy's rows
        from both occupancy files and stops for good, waiting up to
        quitLockWait in all for locks that are busy. Safe to call twice.
    */
    void shutdown();

    /** The pointer is over the window's active hit area (screen coordinates). */
    void pointerEntered (juce::Point<int> screenPosition);

    /** The window system reports the pointer crossing into the window at
        this point where the pointer position it keeps may be an old one
        (Xwayland): a pointer that comes back where it left the open window
        reopens it, as a hover does, though it did not move.
    */
    void pointerCrossedIn (juce::Point<int> screenPosition);

    /** The pointer has left the window's active hit area. */
    void pointerLeft();

    /** The window moved or was resized. */
    void windowBoundsChanged();

    /** The displays changed (a monitor added, removed or resized): a ghost
        or window that lies where no display reaches is placed on the screen
        again, as at a first start; a ghost keeps its distance from the other
        copies at its next overlap check.
    */
    void displaysChanged();
    /** The work area of the displays changed (a panel appeared, moved or went
        away): a ghost leaves what is now a panel at its next overlap check,
        the shown window at its next tick.
    */
    void workAreaChanged();

    /** The user activated the window (a task bar, a pager, a dock or the
        window switcher gave it the focus): a ghost grows back as on a hover,
        taking the open slot the same way, and the window stays open until
        the pointer has been in it and left or another window is activated.
    */
    void windowActivated();

    /** Another window, or none, became the active one. A window opened by an
        activation, or one the pointer has been in, ghosts unless the pointer
        is on it.
    */
    void windowDeactivated();

    /** The window manager minimised the window, or restored it. A minimised
        window holds no open slot and does not ghost; restored, it shows the
        calculator, as the user asked for it. A window hidden while the
        desktop was being shown (see desktopShownChanged) comes back as it
        was: a ghost a ghost (opening only once the pointer moves onto it),
        an open window open, unless the user activated it meanwhile.
    */
    void windowMinimisedChanged (bool minimised);

    /** The desktop is being shown, every window hidden (a panel's "show
        desktop" button: the root's _NET_SHOWING_DESKTOP), or no longer is.
        Window managers that hide the windows by minimising them restore
        them when it ends: that is no wish of the user's to open a ghost.
    */
    void desktopShownChanged (bool shown);

    /** The pointer moved somewhere on the screen (reported once after the
        engine asked the window to watch for it, see WindowHost::watchPointerMotion).
    */
    void pointerMovedOnScreen();

    /** The shared files another copy may change. */
    using SharedFile = SharedFiles::Kind;

    /** A shared file changed on disk (this copy's own writes included). */
    void sharedFileChanged (SharedFile file);

    /** The window is shown again (its desktop became the current one, say):
        a ghost that appears under the resting pointer opens only once the
        pointer moves, as after any ghost transition.
    */
    void windowReappeared();

    /** Ghosts every running copy, this one included. */
    void globalGhostCommand();

    /** Ghosts this window now (a pinned window is unpinned first). */
    void requestGhost();

    /** The desktop asks for no animations (or allows them again). While it
        does, the window shrinks and grows in one step, as with the user's
        Animation setting off; the user's setting itself is left as it is.
    */
    void desktopAnimationsChanged (bool desktopAllowsAnimations);

    /** Opens the settings panel over the calculator face. */
    void openSettings();

    /** Shows the colour palette inside the open settings panel. */
    void openPalette();

    /** Goes back from the palette to the settings panel. */
    void closePalette();

    /** Closes the settings panel back to the calculator face. */
    void closeSettings();

    /** The user pinned or unpinned the window. */
    void pinChanged (bool pinned);

    /** The user changed the appearance settings. */
    void settingsChanged (Settings newSettings);

    /** The user started dragging the window or the ghost. */
    void dragStarted();

    /** The user dropped the window or the ghost. */
    void dragEnded();

    /** Runs one tick now, as the timer does: for a caller that keeps the
        clock itself (EngineSources) and drives the ticks by hand.
    */
    void runTimerTick() { timerCallback(); }

    /** Where the engine stands. */
    EngineState state() const noexcept { return engineState; }

    /** The timer's period in milliseconds, or 0 while it is stopped. */
    int timerPeriod() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** The settings panel (or the palette in it) is open over the calculator face. */
    bool isSettingsOpen() const noexcept { return faces.isSettingsOpen(); }

    /** The appearance settings in use. */
    const Settings& settings() const noexcept { return currentSettings; }

    /** What the settings file is to keep: the settings and the saved placements. */
    PersistentState persistentState() const { return { currentSettings, places.savedWindow(), places.savedGhost() }; }

    /** The files shared with the other running copies. */
    const SharedFiles& sharedFiles() const noexcept { return files; }

    /** Where the window and its ghost are, and were saved. */
    const WindowPlaces& windowPlaces() const noexcept { return places; }

    /** When the keyboard focus and the window manager's hiding open or close the window. */
    const ActivationRules& activationRules() const noexcept { return activation; }

    /** When the engine wakes at rest, and the save it owes. */
    const RestSchedule& restSchedule() const noexcept { return schedule; }

private:
    void timerCallback() override;
    void runTick();
    void tickVisible (double now);
    void tickGhost (double now);
    void tickHover (double now);
    void followPointer (EngineEvent event);
    void wakeWithin (double milliseconds);
    int restingPeriod (double now) const;
    void rest (double now);

    GhostRegistry& registry() noexcept { return files.registry(); }
    double currentTime() const;
    bool isShiftHeld() const;
    juce::Rectangle<int> coveredBounds() const;
    void keepRowAlive();

    /** Transitions glide: the user's Animation setting is on and the desktop does not ask for none. */
    bool animates() const noexcept { return settings().animationEnabled && desktopAllowsAnimations; }
    bool desktopAllowsAnimations = true;

    WindowPlaces::Shown shown() const noexcept;
    void takeWindowManagerPlacement (double now);
    void keepWindowOffPanels();
    void saveSoon();
    void savePlacementNow();
    void adoptSharedSettings();
    void applyShiftOverride();
    void anchorPointer();
    void enter (EngineEvent event);
    void enter (EngineEvent event, double now);
    void startHover (double now, juce::Point<int> pointer);
    void hoverPointerAt (juce::Point<int> pointer, double now);
    bool obeyGlobalGhostCommand();

    bool revealOnActivation();

    void startGhostTransition();
    void startVisibleTransition (RevealCause cause);

    WindowHost& host;
    ApplicationDescriptor descriptor;
    EngineSources sources;
    SharedFiles files;
    Settings currentSettings;
    EngineState engineState = EngineState::visible;
    bool dragging = false;

    WindowPlaces places;
    RestSchedule schedule;
    PointerWatch pointerWatch;
    ActivationRules activation;
    WindowFaces faces;
    GlobalGhostCommand globalCommand;
    WindowJourneys journeys;

    double transitionStart = 0.0;
    double transitionDuration = 0.0;

    /** The work area changed and the shown window has not been moved off
        what may now be a panel yet.
    */
    bool workAreaCheckPending = false;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace VELMOR
