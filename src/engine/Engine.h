#pragma once

#include "app/ApplicationDescriptor.h"
#include "app/WindowHost.h"
#include "engine/AskedPlaces.h"
#include "engine/EngineSources.h"
#include "engine/EngineState.h"
#include "engine/EventLoopTimer.h"
#include "engine/GlobalGhostFile.h"
#include "occupancy/GhostRegistry.h"
#include "persistence/UserInterProcessLock.h"
#include "persistence/PersistentState.h"
#include "persistence/SettingsStore.h"
#include "persistence/SharedFolderWatch.h"

#include <juce_events/juce_events.h>

#include <array>
#include <optional>
#include <vector>

namespace VELMOR
{

/** The ghost engine: a timer-driven state machine that turns the main window
    into its ghost when the pointer leaves it, and back into the full window
    when the pointer rests on the ghost. It keeps the settings and the saved
    window and ghost placements, coordinates with the other running copies
    through the occupancy files and the global ghost file, and drives the
    window only through WindowHost. Everything runs on the message thread.
*/
class Engine : private EventLoopTimer
{
public:
    /** Timer periods, in milliseconds. At rest (the window shown, or a
        ghost with the pointer still) the engine ticks only for the heartbeat
        of its rows; the shared files changing, the pointer moving and the
        user's gestures wake it. A ghost looks at the pointer every
        ghostPeriod while it moves; timed phases tick every busyPeriod.
    */
    static constexpr int visiblePeriod = 1500;
    static constexpr int ghostPeriod = 33;
    static constexpr int busyPeriod = 16;

    /** A ghost stops looking at the pointer once it has not moved for this long (ms). */
    static constexpr double pointerRestTime = 250.0;

    /** While the pointer moves far from a ghost, the ghost looks at it only
        as often as a pointer at this speed (pixels per ms) could come onto
        it, and at least every longestLookPeriod ms.
    */
    static constexpr double fastestPointerSpeed = 4.0;
    static constexpr int longestLookPeriod = 250;

    /** Fixed timings, in milliseconds. */
    static constexpr double leaveDelay = 200.0;
    static constexpr double ghostingDuration = 260.0;
    static constexpr double hoverDelay = 130.0;

    /** How often (ms) a waiting hover looks at the pointer: its delay counts
        from the moment the pointer comes to rest on the ghost, which the
        window's own pointer reports do not always tell (the see-through
        inside of a ghost cut to its painted pixels takes no pointer).
    */
    static constexpr int hoverLookPeriod = 4;
    static constexpr double revealDuration = 130.0;
    static constexpr double settleDuration = 220.0;
    static constexpr double saveDelay = 180.0;
    /** The global ghost file and the ghost file are read when they change;
        these are the slower checks behind that, for file systems that do
        not report changes.
    */
    static constexpr double globalPollInterval = 1000.0;
    static constexpr double overlapCheckInterval = 1000.0;

    /** How often a file whose changes are reported is read all the same. */
    static constexpr double reportedFileCheckInterval = 10000.0;
    static constexpr double quietPeriodAfterDrag = 350.0;

    /** A window manager answers the engine's moves with configure events of
        its own, some of them late: while it catches up, the window reports
        the places it had on the way. The window's real place is taken once
        it has reported nothing for this long (ms) after the engine's last
        own move; until then a ghost looks for no other place and a report
        is not taken for a move of the user's.
    */
    static constexpr double windowManagerAnswerTime = 150.0;

    /** The real place is taken at the latest this long (ms) after the
        engine's last own move, even while the window still reports moves;
        a place the engine asked for earlier on the way (AskedPlaces) only
        once the window has also reported nothing for this long.
    */
    static constexpr double windowManagerAnswerLimit = 2000.0;

    /** After this many own moves in a row that the window manager put
        elsewhere, a ghost rests where the window manager keeps it and stops
        looking for another place, until the work area changes, the user
        moves it or it ghosts anew.
    */
    static constexpr int maximumRefusedMoves = 3;

    /** How long (ms) an activation of a ghost waits for the open slot that
        another copy holds, trying again on every tick.
    */
    static constexpr double activationWait = 1000.0;

    /** How often the settings file is checked for another copy's changes
        when no change was reported, in milliseconds.
    */
    static constexpr double settingsCheckInterval = 1000.0;

    /** Two global ghost stamps closer than this (seconds) are the same command. */
    static constexpr double newerThanMargin = 1.0e-6;

    /** How long a global ghost command given while its lock is busy is tried
        again, on every tick, in milliseconds. A command that could not be
        written by then is dropped: obeyed much later, it would ghost windows
        the user has gone on working in.
    */
    static constexpr double globalCommandRetryTime = 2000.0;

    /** How long, in milliseconds, shutdown() waits in all for the locks of
        its final save and of the removal of this copy's rows: at logout every
        copy quits at once and each holds a lock for a moment, yet logout is
        never held up for long.
    */
    static constexpr double quitLockWait = 1500.0;

    /** Name of the global ghost file's lock. */
    static constexpr const char* globalGhostLockName = GlobalGhostFile::lockName;

    /** Work area used when the desktop reports no display. */
    static juce::Rectangle<int> fallbackWorkArea() noexcept { return { 0, 0, 1920, 1080 }; }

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
    enum class SharedFile
    {
        occupancy,  ///< either occupancy file
        settings,   ///< the settings file
        globalGhost ///< the global ghost file
    };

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

private:
    friend struct EngineAccess;

    void timerCallback() override;
    void runTick();
    void followPointer();
    void wakeWithin (double milliseconds);
    int restingPeriod (double now) const;
    static bool isDue (double now, double last, double interval);
    void rest (double now);
    void watchSharedFolders();
    using FileStamps = std::array<std::array<juce::int64, 3>, 2>;
    FileStamps occupancyStamps() const;

    double currentTime() const;
    bool isShiftHeld() const;
    DisplayList currentDisplays() const;
    juce::Rectangle<int> workAreaFor (juce::Rectangle<int> area) const;
    SavedPlacement capture (juce::Rectangle<int> bounds) const;
    juce::Rectangle<int> coveredBounds() const;
    OccupancyKind ownKind() const noexcept;
    const Settings& settings() const noexcept { return persistentState.settings; }

    /** Transitions glide: the user's Animation setting is on and the desktop does not ask for none. */
    bool animates() const noexcept { return settings().animationEnabled && desktopAllowsAnimations; }
    bool desktopAllowsAnimations = true;

    juce::Rectangle<int> keptOffPanels (juce::Rectangle<int> bounds) const;
    void moveWindow (juce::Rectangle<int> bounds);
    void awaitWindowManager (juce::Rectangle<int> asked);
    bool takeWindowManagerPlacement (double now);
    bool restoreAskedSize (juce::Rectangle<int> reported);
    void keepWindowOffPanels();
    void setWindowResizable (bool resizable);
    void savePlacementNow();
    void presentCurrentFace();
    void adoptSharedSettings (double now);
    void applyShiftOverride();
    void startTimedPhase (EngineState newState, double start, double duration);
    void startHover (double now, juce::Point<int> pointer);
    void hoverPointerAt (juce::Point<int> pointer, double now);
    void startAnimation (EngineState newState, juce::Rectangle<int> from, juce::Rectangle<int> to, double duration);
    void runAnimationStep (double now);
    bool pollGlobalGhostCommand (double now);
    bool issueGlobalGhostCommand (UserInterProcessLock::Wait wait);
    void retryGlobalGhostCommand (double now);

    bool revealOnActivation();

    void startGhostTransition();
    void placeGhost();
    void scheduleSettling (juce::Rectangle<int> from, juce::Rectangle<int> to);
    void completeGhostTransition();
    void startVisibleTransition (RevealCause cause);
    void completeVisibleTransition();
    bool resolveGhostOverlap();
    void alignVisibleToGhostCentre();
    void alignGhostToVisibleCentre();
    double readGlobalGhostCommand() const;

    WindowHost& host;
    ApplicationDescriptor descriptor;
    EngineSources sources;
    SettingsStore store;
    GhostRegistry registry;
    PersistentState persistentState;
    EngineState state = EngineState::visible;
    bool settingsOpen = false;
    bool paletteOpen = false;
    bool applyingBounds = false;
    bool pointerWasInside = false;
    bool pointerMoved = false;
    bool savePending = false;
    bool dragging = false;
    bool globalCommandOwed = false;

    /** The window was opened by the user's activation, not by the pointer. */
    bool openedByActivation = false;

    /** The window is leaving only because the keyboard went elsewhere, the
        pointer never having been in it (see windowDeactivated).
    */
    bool leavingForDeactivation = false;

    /** The window manager has the window minimised. */
    bool minimised = false;

    /** The desktop is being shown (every window hidden). */
    bool desktopShown = false;

    /** The window was hidden while the desktop was being shown, and the
        user has not activated it since: its restoring is the desktop
        coming back, not the user's wish.
    */
    bool hiddenForShownDesktop = false;

    /** A ghost looks at the pointer on every tick (it moved lately). */
    bool followingPointer = false;

    /** A shared file changed: the next tick reads it. */
    bool overlapCheckDue = false;
    bool settingsCheckDue = false;
    bool globalPollDue = false;

    /** Where a ghost's tick last saw the pointer, and when it last moved (ms). */
    juce::Point<int> lastLook;
    double lastPointerMotion = 0.0;

    /** Where the pointer was when it last left the open window. */
    std::optional<juce::Point<int>> leftOpenWindowAt;

    /** The occupancy files as this copy's last tick left them (file number
        and modification time of each).
    */
    FileStamps ownOccupancyWrites{};
    juce::Point<int> ghostStartPointer;
    juce::Point<int> hoverAnchor;

    /** Where the pointer last was while a hover waits. */
    juce::Point<int> hoverRestPoint;
    juce::Rectangle<int> visibleBounds;
    juce::Rectangle<int> ghostBounds;
    juce::Rectangle<int> ghostTarget;
    juce::Rectangle<int> transitionFrom;
    juce::Rectangle<int> transitionTo;
    juce::Image snapshot;
    juce::File globalGhostFile;
    UserInterProcessLock globalGhostLock{ globalGhostLockName };
    SharedFolderWatch folderWatch;
    double transitionStart = 0.0;
    double transitionDuration = 0.0;
    double lastGlobalPoll = 0.0;
    double lastGlobalCommand = 0.0;
    double savePendingSince = 0.0;
    double lastOverlapCheck = 0.0;
    double quietUntil = 0.0;
    double lastOwnMove = 0.0;
    double lastWindowReport = 0.0;
    double lastSettingsCheck = 0.0;
    double globalCommandGivenAt = 0.0;

    /** Until this time (ms) an activation that could not take the open slot
        tries again on every tick.
    */
    double activationPendingUntil = 0.0;

    /** Where the engine last put the window at rest, until the window
        manager's answer is taken (see windowManagerAnswerTime).
    */
    std::optional<juce::Rectangle<int>> awaitedPlacement;

    /** The places the engine asked the window manager for lately. */
    AskedPlaces askedPlaces;

    /** Own moves in a row that the window manager put elsewhere. */
    int refusedMoves = 0;

    /** Times in a row the window was asked again for a size it lost. */
    int refusedSizes = 0;

    /** Where the window manager was seen to let windows be on a display (by
        its whole area), narrower than the work area it publishes.
    */
    struct WindowManagerArea
    {
        juce::Rectangle<int> display;
        juce::Rectangle<int> allowed;
    };

    std::vector<WindowManagerArea> windowManagerAreas;

    /** The work area changed and the shown window has not been moved off
        what may now be a panel yet.
    */
    bool workAreaCheckPending = false;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace VELMOR
