#include "engine/Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <utility>

namespace VELMOR
{

Engine::Engine (WindowHost& hostToDrive, ApplicationDescriptor descriptorToUse, EngineSources sourcesToUse)
    : host (hostToDrive)
    , descriptor (std::move (descriptorToUse))
    , sources (std::move (sourcesToUse))
    , files (descriptor.identifier, sources.wallClockSeconds)
    , places (
          host, [this] { return currentTime(); },
          [this] { return sources.displays ? sources.displays() : DisplayList::fromDesktop(); },
          [this] { return settings().ghostScale; }, descriptor.minimumGhostSize)
    , faces (host, places, descriptor.ghostLabel, [this]() -> const Settings& { return settings(); })
    , globalCommand ([this] { return registry().currentTime(); })
    , journeys ({ [this] { return engineState; }, [this] (EngineEvent event) { enter (event); },
                  [this] (EngineEvent event) { followPointer (event); }, [this] { anchorPointer(); },
                  [this] (double now)
                  { return transitionDuration > 0.0 ? (now - transitionStart) / transitionDuration : 1.0; },
                  [this] { files.save (persistentState()); }, [this] { return animates(); },
                  [this] { return settings().pinned; }, [this] { return currentTime(); } },
                host, places, faces, files.registry(), pointerWatch, activation, schedule)
{
    places.onAwait = [this] { wakeWithin (RestSchedule::busyPeriod); };
}

Engine::~Engine()
{
    shutdown();
}

//==============================================================================
double Engine::currentTime() const
{
    return sources.monotonicMilliseconds ? sources.monotonicMilliseconds() : juce::Time::getMillisecondCounterHiRes();
}

bool Engine::isShiftHeld() const
{
    return sources.shiftIsHeld ? sources.shiftIsHeld()
                               : juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
}

juce::Rectangle<int> Engine::coveredBounds() const
{
    // The settings and palette panels are wider than the calculator: the
    // rows carry what the window really covers, so no ghost parks on them.
    return faces.isSettingsOpen() ? host.windowBounds() : places.window();
}

WindowPlaces::Shown Engine::shown() const noexcept
{
    using Shown = WindowPlaces::Shown;

    if (engineState == EngineState::visible)
        return faces.isSettingsOpen() ? Shown::settingsPanel : Shown::window;

    if (engineState == EngineState::ghost || engineState == EngineState::stopped)
        return engineState == EngineState::ghost ? Shown::ghost : Shown::stopped;

    return Shown::changing;
}

void Engine::keepRowAlive()
{
    if (engineState == EngineState::visible)
        registry().heartbeat (coveredBounds(), settings().pinned ? OccupancyKind::pinned : OccupancyKind::visible);
    else if (engineState == EngineState::ghost)
        registry().heartbeat (host.windowBounds(), OccupancyKind::ghost);
}

void Engine::takeWindowManagerPlacement (double now)
{
    const auto kept = places.takeAnswer (shown(), now,
                                         [this]
                                         {
                                             if (engineState == EngineState::ghost)
                                                 faces.showGhost();
                                             else if (engineState == EngineState::visible)
                                                 faces.showOpenWindow();
                                         });

    if (! kept.has_value())
        return;

    // The rows follow the place the window manager keeps it at.
    if (engineState == EngineState::ghost)
    {
        registry().lastGhostWrite = 0.0;
        registry().heartbeat (*kept, OccupancyKind::ghost);
        schedule.checkOverlapAtOnce();
    }
    else if (engineState == EngineState::visible && ! faces.isSettingsOpen())
    {
        registry().claimVisible (*kept, settings().pinned);
    }

    saveSoon();
}

void Engine::keepWindowOffPanels()
{
    // With the settings panel open, or before the window manager has
    // answered the engine's last move, the check waits.
    if (faces.isSettingsOpen() || places.answers().isAwaiting())
        return;

    workAreaCheckPending = false;

    if (const auto target = places.moveWindowOffPanels())
    {
        registry().claimVisible (*target, settings().pinned);
        saveSoon();
    }
}

void Engine::saveSoon()
{
    schedule.saveSoon (currentTime());
}

void Engine::savePlacementNow()
{
    schedule.saved();

    if (engineState == EngineState::visible)
        registry().claimVisible (coveredBounds(), settings().pinned);
    else
        keepRowAlive();

    files.save (persistentState());
}

void Engine::adoptSharedSettings()
{
    const auto shared = files.store().refresh (persistentState());

    if (! shared.has_value())
        return;

    currentSettings = *shared;

    // Timed phases present every frame with the settings anyway.
    if (engineState == EngineState::ghost || engineState == EngineState::hoverPending)
        faces.showGhost();
    else if (engineState == EngineState::visible || engineState == EngineState::leaving)
        faces.showOpenWindow();
}

void Engine::applyShiftOverride()
{
    anchorPointer();
    followPointer (EngineEvent::shiftHeld);
}

void Engine::anchorPointer()
{
    pointerWatch.anchorAt (host.pointerScreenPositionNow());
}

void Engine::followPointer (EngineEvent event)
{
    pointerWatch.follow (host.pointerScreenPosition(), currentTime());
    enter (event);
}

void Engine::pointerMovedOnScreen()
{
    if (engineState == EngineState::ghost && ! pointerWatch.isFollowing() && ! dragging)
        followPointer (EngineEvent::pointerFollowed);
}

void Engine::sharedFileChanged (SharedFile file)
{
    if (engineState == EngineState::stopped)
        return;

    const auto openAndUnpinned = engineState == EngineState::visible && ! settings().pinned;

    switch (files.checkFor (file, openAndUnpinned, engineState == EngineState::ghost))
    {
        case SharedFiles::Check::none:
            return;
        case SharedFiles::Check::openSlot:
            schedule.openSlotMayHaveChanged();
            break;
        case SharedFiles::Check::overlap:
            schedule.overlapMayHaveChanged();
            break;
        case SharedFiles::Check::settings:
            schedule.settingsMayHaveChanged();
            break;
        case SharedFiles::Check::globalGhost:
            globalCommand.fileChanged();
            break;
    }

    wakeWithin (RestSchedule::busyPeriod);
}

void Engine::wakeWithin (double milliseconds)
{
    // Timed phases tick at their own pace anyway.
    if (engineState != EngineState::visible && engineState != EngineState::ghost)
        return;

    const auto wanted = juce::jlimit (1, RestSchedule::visiblePeriod, (int) std::ceil (milliseconds));

    if (! isTimerRunning() || getTimerInterval() > wanted)
        startTimer (wanted);
}

int Engine::restingPeriod (double now) const
{
    RestSchedule::Wants wants;

    // A ghost looks at a moving pointer as often as it could have come onto
    // the ghost since the last look.
    if (engineState == EngineState::ghost && pointerWatch.isFollowing())
        wants.pointerLook = pointerWatch.nextLookIn (host.windowBounds(), now);

    // The window manager catching up with the engine's last move counts as
    // motion too.
    wants.busy = places.answers().isAwaiting() || workAreaCheckPending || globalCommand.isOwed() ||
                 activation.isWaitingForSlot() || globalCommand.isPollWanted();
    wants.ghostMayMove = engineState == EngineState::ghost && ! places.answers().keepsRefusing();

    return schedule.period (now, wants);
}

void Engine::rest (double now)
{
    // What this tick wrote to the occupancy files is not read back as news.
    files.noteOwnOccupancyWrites();
    files.watchAgain();

    const auto period = restingPeriod (now);

    if (getTimerInterval() != period)
        startTimer (period);
}

void Engine::enter (EngineEvent event)
{
    enter (event, currentTime());
}

void Engine::enter (EngineEvent event, double now)
{
    const auto transition = EngineTransitions::find (engineState, event);
    jassert (transition.has_value());

    if (! transition.has_value())
        return;

    const auto from = std::exchange (engineState, transition->to);
    const auto duration = EngineTransitions::phaseDuration (transition->to);

    if (transition->to != from && duration > 0.0)
    {
        // A leave for the keyboard alone is over with any other phase.
        activation.leavingForDeactivationEnds();
        transitionStart = now;
        transitionDuration = duration;
    }

    const auto period = EngineTransitions::periodOf (transition->timer);

    if (transition->timer == TimerStep::stop)
        stopTimer();
    else if (transition->timer != TimerStep::visibleRestKept || ! isTimerRunning() || getTimerInterval() != period)
        startTimer (period);
}

void Engine::startHover (double now, juce::Point<int> pointer)
{
    pointerWatch.hoverRestsAt (pointer);
    enter (EngineEvent::pointerOnGhost, now);
}

void Engine::hoverPointerAt (juce::Point<int> pointer, double now)
{
    // The hover delay counts from where the pointer comes to rest.
    if (pointerWatch.hoverMovedTo (pointer))
        transitionStart = now;
}

//==============================================================================
void Engine::start()
{
    const auto saved = files.store().begin();
    currentSettings = saved.settings;
    places.restore (saved);
    auto window = places.startingPlace (saved, descriptor.defaultBounds);

    // Nor over another copy's window: a second copy started from the same
    // settings opens beside the first, and where the screen is full of
    // windows, those it covers step aside into their ghosts.
    if (const auto place = registry().claimOpeningPlace (window, places.workAreaFor (window), settings().pinned))
        window = *place;

    places.windowMovedTo (window);

    places.moveWindow (window);
    places.setWindowResizable (true);
    faces.showCalculator();

    // A command issued before this copy started is not obeyed.
    globalCommand.ignoreEarlierCommands();

    registry().claimVisible (window, settings().pinned);
    enter (EngineEvent::started);
    files.save (persistentState());

    files.watch (globalCommand.getFile(), [this] (SharedFile file) { sharedFileChanged (file); });
}

void Engine::shutdown()
{
    if (engineState == EngineState::stopped)
        return;

    if (engineState == EngineState::ghost)
        places.saveGhostAt (host.windowBounds());
    else if (engineState == EngineState::visible && ! faces.isSettingsOpen())
        places.saveWindowAt (host.windowBounds());

    enter (EngineEvent::shutdown);

    // Every copy quits at once at logout, and each holds a lock for a moment:
    // the final save, the removal of the rows and a global command still
    // owed wait for their locks, up to one bound for all of them.
    const auto wait = UserInterProcessLock::Wait::forAtMost (quitLockWait);
    files.save (persistentState(), wait);
    registry().releaseAll (wait);
    globalCommand.settle (wait);
}

//==============================================================================
void Engine::timerCallback()
{
    runTick();

    // At rest the engine wakes only for its heartbeat, or when something
    // falls due; a ghost looks at the pointer while it moves.
    if (engineState == EngineState::visible || engineState == EngineState::ghost)
        rest (currentTime());
}

void Engine::runTick()
{
    const auto now = currentTime();

    if (globalCommand.isOwed())
        globalCommand.retry (now);

    // Another copy changed the visible file. Where it asks this window to
    // step aside, the heartbeat writes the claim now rather than when its
    // interval is up: the claim, under the file's lock, gives the slot up.
    if (schedule.takeOpenSlotCheck() && engineState == EngineState::visible && registry().isAskedToStepAside())
        registry().lastVisibleWrite = 0.0;

    if (schedule.isSaveDue (now))
        savePlacementNow();

    if (schedule.takeSettingsCheck (now))
        adoptSharedSettings();

    // Where changes to the global ghost file are reported, the poll is only
    // a safety net.
    const auto changesReported = files.isGlobalGhostFileWatched();

    if (globalCommand.isPollDue (now, changesReported) &&
        globalCommand.poll (now, [this] { return obeyGlobalGhostCommand(); }))
        return;

    const auto slotWait = activation.whenSlotWaits (now, engineState, dragging);

    if (slotWait == ActivationRules::SlotWait::over && engineState == EngineState::ghost)
        followPointer (EngineEvent::pointerFollowed);
    else if (slotWait == ActivationRules::SlotWait::tryAgain && revealOnActivation())
        return;

    // A minimised window holds no slot and waits to be restored.
    if (activation.isMinimised() && engineState == EngineState::visible)
        return;

    // A drag, and the quiet after it, hold everything but the rows (and a
    // glide running on).
    if (dragging || schedule.isQuiet (now))
    {
        if (engineState == EngineState::settling && ! dragging)
            journeys.step (now);
        else if (engineState == EngineState::visible || ! dragging)
            keepRowAlive();

        return;
    }

    // Shift matters only while the pointer may start a hover.
    if ((engineState == EngineState::hoverPending ||
         (engineState == EngineState::ghost && pointerWatch.isFollowing())) &&
        isShiftHeld())
    {
        applyShiftOverride();
        return;
    }

    switch (engineState)
    {
        case EngineState::visible:
            tickVisible (now);
            break;

        case EngineState::leaving:
            if (host.pointerIsInsideWindow())
                enter (EngineEvent::pointerBack);
            else if (now - transitionStart >= transitionDuration)
            {
                startGhostTransition();
            }

            break;

        case EngineState::ghost:
            tickGhost (now);
            break;

        case EngineState::hoverPending:
            tickHover (now);
            break;

        case EngineState::ghosting:
        case EngineState::revealing:
        case EngineState::settling:
            journeys.step (now);
            break;

        case EngineState::stopped:
            break;
    }
}

void Engine::tickVisible (double now)
{
    takeWindowManagerPlacement (now);

    if (workAreaCheckPending)
        keepWindowOffPanels();

    keepRowAlive();

    if (registry().hasLostVisibleSlot())
    {
        startGhostTransition();
        return;
    }

    if (! settings().pinned && activation.hasPointerBeenIn() && ! host.pointerIsInsideWindow())
        enter (EngineEvent::pointerLeft, now);
}

void Engine::tickGhost (double now)
{
    takeWindowManagerPlacement (now);

    // The ghost looks for another place only from where the window manager
    // really put it, and not after the window manager kept it from every
    // place it was given (its row is still refreshed).
    if (places.answers().keepsRefusing())
    {
        keepRowAlive();
    }
    else if (places.answers().isAwaiting())
    {
        // A window manager working through a backlog may take longer than
        // the other copies wait for a row: the ghost's row stays alive
        // meanwhile, at the place it was sent to, or another ghost would
        // take that place for a free one.
        registry().heartbeat (places.ghostTarget(), OccupancyKind::ghost);
    }
    else if (schedule.takeOverlapCheck (now) && journeys.moveGhostOffOthers())
    {
        return;
    }

    // The top ghost under the pointer is the one that opens.
    if (const auto pointer = pointerWatch.lookFromGhost (host, now); pointer && registry().mayBeginHoverAt (*pointer))
        startHover (now, *pointer);
}

void Engine::tickHover (double now)
{
    if (host.pointerIsInsideWindow())
    {
        hoverPointerAt (host.pointerScreenPosition(), now);

        // The growth starts when the hover delay is over, not at the first
        // tick after it.
        if (now - transitionStart < transitionDuration)
        {
            startTimer (juce::jlimit (1, EngineTransitions::hoverLookPeriod,
                                      (int) std::ceil (transitionStart + transitionDuration - now)));
            return;
        }

        if (registry().claimVisibleFromHover (places.window()))
        {
            startVisibleTransition (RevealCause::userPointer);
            return;
        }
    }

    followPointer (EngineEvent::hoverLapsed);
}

//==============================================================================
void Engine::startGhostTransition()
{
    if (dragging || engineState == EngineState::ghost || engineState == EngineState::stopped)
        return;

    // Already on the way to the ghost, or the ghost itself waiting for the
    // hover delay: a request changes nothing but ends the hover.
    if (engineState == EngineState::ghosting || engineState == EngineState::settling)
        return;

    if (engineState == EngineState::hoverPending)
    {
        followPointer (EngineEvent::ghostRequested);
        return;
    }

    journeys.shrinkIntoGhost();
}

void Engine::startVisibleTransition (RevealCause cause)
{
    if (! dragging && engineState != EngineState::visible && engineState != EngineState::stopped)
        journeys.growIntoWindow (cause);
}

//==============================================================================
void Engine::windowBoundsChanged()
{
    if (! places.windowReported (shown()))
        return;

    saveSoon();
    wakeWithin (RestSchedule::saveDelay);
}

void Engine::displaysChanged()
{
    // The work areas change with the displays.
    workAreaChanged();

    if (dragging || (engineState != EngineState::visible && engineState != EngineState::ghost))
        return;

    if (! places.bringOntoDisplays (shown()))
        return;

    if (engineState == EngineState::ghost)
        schedule.checkOverlapAtOnce();
    else
        registry().claimVisible (coveredBounds(), settings().pinned);

    saveSoon();
}

void Engine::workAreaChanged()
{
    if (engineState == EngineState::stopped)
        return;

    // What the window manager was seen to allow may have changed with it.
    places.answers().workAreaChanged();
    schedule.checkOverlapAtOnce();
    workAreaCheckPending = true;
    wakeWithin (RestSchedule::busyPeriod);
}

//==============================================================================
void Engine::pointerEntered (juce::Point<int> screenPosition)
{
    if (dragging)
        return;

    const auto entry = pointerWatch.whenEntered (engineState, screenPosition, isShiftHeld(), host);

    if (entry == PointerWatch::Entry::shiftOverride)
    {
        applyShiftOverride();
    }
    else if (entry == PointerWatch::Entry::hover)
    {
        startHover (currentTime(), screenPosition);
    }
    else if (entry == PointerWatch::Entry::hoverMoved)
    {
        // The hover delay counts from where the pointer comes to rest.
        transitionStart = currentTime();
    }
    else if (entry == PointerWatch::Entry::reveal)
    {
        if (registry().claimVisibleFromHover (places.window()))
            startVisibleTransition (RevealCause::userPointer);
    }
    else if (entry == PointerWatch::Entry::cameIn || entry == PointerWatch::Entry::cameBack)
    {
        // Every mouse move reports here: the running timer is not restarted
        // each time, or the tick (and the heartbeat) would starve while the
        // pointer keeps moving.
        activation.pointerCameIn();
        enter (entry == PointerWatch::Entry::cameIn ? EngineEvent::pointerIn : EngineEvent::pointerBack);
    }
}

void Engine::pointerCrossedIn (juce::Point<int> screenPosition)
{
    // Back through a crossing at the very point where it left the open
    // window (the X server kept it there while the compositor had the
    // pointer: an overview, a window switcher), the pointer has come back,
    // moved or not.
    if (engineState == EngineState::ghost && ! dragging && ! isShiftHeld() &&
        pointerWatch.cameBackWhereItLeft (screenPosition))
    {
        startHover (currentTime(), screenPosition);
        return;
    }

    pointerEntered (screenPosition);
}

void Engine::pointerLeft()
{
    if (dragging)
        return;

    if (engineState == EngineState::visible && activation.hasPointerBeenIn() && ! settings().pinned)
        enter (EngineEvent::pointerLeft);
    else if (engineState == EngineState::hoverPending)
        followPointer (EngineEvent::pointerLeft);
}

//==============================================================================
bool Engine::revealOnActivation()
{
    if (! registry().claimVisibleFromHover (places.window()))
        return false;

    startVisibleTransition (RevealCause::activation);
    return true;
}

void Engine::windowActivated()
{
    const auto held = dragging || schedule.isQuiet (currentTime());

    switch (activation.whenActivated (engineState, held, [this] { return isShiftHeld(); }))
    {
        case ActivationRules::Activation::reveal:
            if (revealOnActivation())
                break;

            activation.waitForSlot (currentTime());

            // A ghost at rest looks for the slot on every tick meanwhile.
            if (engineState == EngineState::ghost)
                enter (EngineEvent::activated);

            break;

        case ActivationRules::Activation::stayOpen:
            enter (EngineEvent::activated);
            break;

        case ActivationRules::Activation::nothing:
            break;
    }
}

void Engine::windowDeactivated()
{
    const auto held = dragging || settings().pinned || engineState != EngineState::visible;

    if (activation.whenDeactivated (held, [this] { return host.pointerIsInsideWindow(); }))
    {
        enter (EngineEvent::deactivated);
        activation.leavesForDeactivation();
    }
}

void Engine::windowReappeared()
{
    if (engineState == EngineState::ghost || engineState == EngineState::hoverPending)
    {
        anchorPointer();
        followPointer (EngineEvent::reappeared);
    }
}

void Engine::windowMinimisedChanged (bool nowMinimised)
{
    switch (activation.whenMinimisedChanged (nowMinimised, engineState))
    {
        case ActivationRules::Hiding::releaseSlot:
            // Hidden, it holds no open slot: another copy may open meanwhile.
            enter (EngineEvent::minimised);
            registry().releaseAll();
            break;

        case ActivationRules::Hiding::reclaimSlot:
            registry().claimVisible (places.window(), settings().pinned);
            enter (EngineEvent::restored);
            break;

        case ActivationRules::Hiding::reappear:
            windowReappeared();
            break;

        case ActivationRules::Hiding::activate:
            windowActivated();
            break;

        case ActivationRules::Hiding::nothing:
            break;
    }
}

void Engine::desktopShownChanged (bool shown)
{
    activation.desktopShownChanged (shown);
}

//==============================================================================
bool Engine::obeyGlobalGhostCommand()
{
    // Every copy is to be a ghost now: a ghost the pointer already rests on
    // (its hover held back while another copy was open) opens only once the
    // pointer moves again, as one the command just made does.
    if (engineState == EngineState::ghost || engineState == EngineState::hoverPending)
        anchorPointer();

    if (engineState == EngineState::ghost || engineState == EngineState::stopped)
        return false;

    requestGhost();
    return true;
}

void Engine::globalGhostCommand()
{
    globalCommand.give (currentTime());

    if (globalCommand.isOwed())
        wakeWithin (RestSchedule::busyPeriod);

    requestGhost();
}

//==============================================================================
void Engine::requestGhost()
{
    if (engineState == EngineState::ghost || engineState == EngineState::stopped)
        return;

    if (engineState == EngineState::visible && settings().pinned)
    {
        currentSettings.pinned = false;
        registry().claimVisible (places.window(), false);
        enter (EngineEvent::pinChanged);
        faces.showOpenWindow();
        files.save (persistentState());
    }

    startGhostTransition();
}

void Engine::desktopAnimationsChanged (bool allowed)
{
    desktopAllowsAnimations = allowed;
}

void Engine::openSettings()
{
    if (engineState != EngineState::visible)
        return;

    faces.openSettings();
    registry().claimVisible (coveredBounds(), settings().pinned);
}

void Engine::openPalette()
{
    if (engineState == EngineState::visible)
        faces.showPalette (true);
}

void Engine::closePalette()
{
    if (engineState == EngineState::visible)
        faces.showPalette (false);
}

void Engine::closeSettings()
{
    if (engineState != EngineState::visible || ! faces.isSettingsOpen())
        return;

    faces.closeSettings();
    registry().claimVisible (coveredBounds(), settings().pinned);
    files.save (persistentState());
}

void Engine::pinChanged (bool pinned)
{
    if (engineState != EngineState::visible)
        return;

    currentSettings.pinned = pinned;
    registry().claimVisible (coveredBounds(), pinned);
    enter (EngineEvent::pinChanged);
    faces.showOpenWindow();
    files.save (persistentState());
}

void Engine::settingsChanged (Settings newSettings)
{
    currentSettings = normalised (newSettings);
    files.save (persistentState());

    if (engineState == EngineState::ghost)
        faces.showGhost();
    else if (engineState == EngineState::visible)
        faces.showOpenWindow();
}

void Engine::dragStarted()
{
    if (engineState == EngineState::stopped || dragging)
        return;

    dragging = true;
    schedule.endQuiet();
    places.answers().userTakesWindow();

    enter (EngineEvent::dragStarted);
}

void Engine::dragEnded()
{
    if (! dragging || engineState == EngineState::stopped)
        return;

    dragging = false;
    places.answers().forgetRefusals();
    windowBoundsChanged();
    schedule.keepQuietFrom (currentTime());

    // Where the ghost was dropped is where the pointer rests: it opens only
    // once the pointer moves again, also after gliding off another copy.
    if (engineState == EngineState::ghost)
        anchorPointer();

    if (engineState == EngineState::ghost && journeys.moveGhostOffOthers())
        return;

    if (schedule.isSavePending())
        savePlacementNow();

    if (engineState == EngineState::ghost)
    {
        followPointer (EngineEvent::dragEnded);
    }
    else
    {
        activation.pointerCameIn();
        enter (EngineEvent::dragEnded);
    }
}

} // namespace VELMOR
