#include "engine/Engine.h"

#include "engine/GhostGeometry.h"
#include "occupancy/CollisionResolver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <sys/stat.h>

namespace VELMOR
{

Engine::Engine (WindowHost& hostToDrive, ApplicationDescriptor descriptorToUse, EngineSources sourcesToUse)
    : host (hostToDrive)
    , descriptor (std::move (descriptorToUse))
    , sources (std::move (sourcesToUse))
    , store (descriptor.identifier)
    , registry (descriptor.identifier, sources.wallClockSeconds)
    , globalCommand ([this] { return registry.currentTime(); })
{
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

DisplayList Engine::currentDisplays() const
{
    return sources.displays ? sources.displays() : DisplayList::fromDesktop();
}

juce::Rectangle<int> Engine::workAreaFor (juce::Rectangle<int> area) const
{
    const auto displays = currentDisplays();
    const auto* display = displays.displayFor (area);

    if (display == nullptr)
        return fallbackWorkArea();

    return answers.allowedArea (*display);
}

juce::Rectangle<int> Engine::keptOffPanels (juce::Rectangle<int> bounds) const
{
    const auto displays = currentDisplays();

    if (const auto* display = displays.displayFor (bounds))
        return GhostGeometry::keptOffPanels (bounds, display->totalArea, workAreaFor (bounds));

    return bounds;
}

SavedPlacement Engine::capture (juce::Rectangle<int> bounds) const
{
    return capturePlacement (bounds, currentDisplays());
}

juce::Rectangle<int> Engine::coveredBounds() const
{
    // The settings and palette panels are wider than the calculator: the
    // rows carry what the window really covers, so no ghost parks on them.
    return settingsOpen ? host.windowBounds() : visibleBounds;
}

OccupancyKind Engine::ownKind() const noexcept
{
    return settings().pinned ? OccupancyKind::pinned : OccupancyKind::visible;
}

void Engine::moveWindow (juce::Rectangle<int> bounds)
{
    const juce::ScopedValueSetter<bool> ownChange (applyingBounds, true);
    host.setWindowBounds (bounds);

    // What the window took: it may anchor or cut the rectangle asked for.
    answers.movedTo (host.windowBounds(), currentTime());
}

void Engine::awaitWindowManager (juce::Rectangle<int> asked)
{
    answers.await (asked);
    wakeWithin (busyPeriod);
}

bool Engine::takeWindowManagerPlacement (double now)
{
    const auto answer = answers.takeAnswer (host.windowBounds(), now);

    if (! answer.has_value())
        return false;

    if (restoreAskedSize (answer->actual))
        return false;

    // A compositing window manager that fell behind may still show a frame
    // drawn while the window had another size: one more, now that it has
    // caught up.
    if (state == EngineState::ghost)
        host.presentGhost (settings(), descriptor.ghostLabel);
    else if (state == EngineState::visible)
        presentCurrentFace();

    if (answer->actual == answer->asked)
    {
        answers.accepted();
        return false;
    }

    // A place the engine asked for before its last one, reported once the
    // window manager has gone quiet, is where the window was put back (read
    // while the window manager was behind), not where the window manager
    // keeps it: the window is asked again for its place, a few times at most.
    if (answer->onTheWay && (state == EngineState::ghost || state == EngineState::visible) &&
        answers.asksAgainAfterPutBack())
    {
        moveWindow (answer->asked);
        awaitWindowManager (answer->asked);
        return false;
    }

    // The window manager keeps the window elsewhere: the engine takes the
    // place it was given, and looks for places where it allows them.
    const auto actual = answer->actual;
    const auto displays = currentDisplays();
    answers.refused (*answer, displays.displayFor (answer->asked));

    if (state == EngineState::ghost)
    {
        ghostTarget = actual;
        persistentState.ghost = capture (actual);
        alignVisibleToGhostCentre();
        registry.lastGhostWrite = 0.0;
        registry.heartbeat (actual, OccupancyKind::ghost);
        schedule.checkOverlapAtOnce();
    }
    else if (state == EngineState::visible && ! settingsOpen)
    {
        visibleBounds = actual;
        persistentState.visible = capture (actual);
        alignGhostToVisibleCentre();
        registry.claimVisible (actual, settings().pinned);
    }

    saveSoon();
    return true;
}

bool Engine::restoreAskedSize (juce::Rectangle<int> reported)
{
    if (state == EngineState::stopped)
        return false;

    // A report of another size than the engine's own is no place to take:
    // the window is asked again for the place it should have, a few times
    // at most.
    const auto check = answers.checkSize (reported, currentTime());

    if (check.askAgain.has_value())
    {
        moveWindow (*check.askAgain);
        awaitWindowManager (*check.askAgain);
    }

    return check.lost;
}

void Engine::keepWindowOffPanels()
{
    // With the settings panel open, or before the window manager has
    // answered the engine's last move, the check waits.
    if (settingsOpen || answers.isAwaiting())
        return;

    workAreaCheckPending = false;
    const auto current = host.windowBounds();
    const auto target = keptOffPanels (current);

    if (target == current)
        return;

    moveWindow (target);
    visibleBounds = target;
    persistentState.visible = capture (target);
    alignGhostToVisibleCentre();
    registry.claimVisible (target, settings().pinned);
    awaitWindowManager (target);
    saveSoon();
}

void Engine::setWindowResizable (bool resizable)
{
    // The window re-lays itself out when its resize rules change and reports
    // that as a resize; it is the engine's own change, not the user's.
    const juce::ScopedValueSetter<bool> ownChange (applyingBounds, true);
    host.setWindowResizable (resizable);
}

void Engine::saveSoon()
{
    schedule.saveSoon (currentTime());
}

void Engine::savePlacementNow()
{
    schedule.saved();

    if (state == EngineState::visible)
        registry.claimVisible (coveredBounds(), settings().pinned);
    else if (state == EngineState::ghost)
        registry.heartbeat (host.windowBounds(), OccupancyKind::ghost);

    store.save (persistentState);
}

void Engine::adoptSharedSettings()
{
    const auto shared = store.refresh (persistentState);

    if (! shared.has_value())
        return;

    persistentState.settings = *shared;

    // Timed phases present every frame with the settings anyway.
    if (state == EngineState::ghost || state == EngineState::hoverPending)
        host.presentGhost (settings(), descriptor.ghostLabel);
    else if (state == EngineState::visible || state == EngineState::leaving)
        presentCurrentFace();
}

void Engine::presentCurrentFace()
{
    if (paletteOpen)
        host.presentPalette (settings());
    else if (settingsOpen)
        host.presentSettings (settings());
    else
        host.presentApplication (settings());
}

void Engine::applyShiftOverride()
{
    state = EngineState::ghost;
    anchorPointer();
    followPointer();
}

void Engine::anchorPointer()
{
    pointerWatch.anchorAt (host.pointerScreenPositionNow());
}

void Engine::followPointer()
{
    pointerWatch.follow (host.pointerScreenPosition(), currentTime());
    startTimer (ghostPeriod);
}

void Engine::pointerMovedOnScreen()
{
    if (state == EngineState::ghost && ! pointerWatch.isFollowing() && ! dragging)
        followPointer();
}

void Engine::sharedFileChanged (SharedFile file)
{
    if (state == EngineState::stopped)
        return;

    switch (file)
    {
        case SharedFile::occupancy:
        {
            // Only a ghost keeps its distance from the others, and an open
            // window looks whether a copy opening over it asked it to step
            // aside; this copy's own heartbeat is no news.
            const auto stamps = occupancyStamps();

            if (state == EngineState::visible && ! settings().pinned && stamps[1] != ownOccupancyWrites[1])
            {
                schedule.openSlotMayHaveChanged();
                break;
            }

            if (state != EngineState::ghost || ownOccupancyWrites == stamps)
                return;

            schedule.overlapMayHaveChanged();
            break;
        }

        case SharedFile::settings:
            schedule.settingsMayHaveChanged();
            break;

        case SharedFile::globalGhost:
            globalCommand.fileChanged();
            break;
    }

    wakeWithin (busyPeriod);
}

void Engine::wakeWithin (double milliseconds)
{
    // Timed phases tick at their own pace anyway.
    if (state != EngineState::visible && state != EngineState::ghost)
        return;

    const auto wanted = juce::jlimit (1, visiblePeriod, (int) std::ceil (milliseconds));

    if (! isTimerRunning() || getTimerInterval() > wanted)
        startTimer (wanted);
}

int Engine::restingPeriod (double now) const
{
    RestSchedule::Wants wants;

    // A ghost looks at a moving pointer as often as it could have come onto
    // the ghost since the last look.
    if (state == EngineState::ghost && pointerWatch.isFollowing())
        wants.pointerLook = pointerWatch.nextLookIn (host.windowBounds(), now);

    // The window manager catching up with the engine's last move counts as
    // motion too.
    wants.busy = answers.isAwaiting() || workAreaCheckPending || globalCommand.isOwed() ||
                 activation.isWaitingForSlot() || globalCommand.isPollWanted();
    wants.ghostMayMove = state == EngineState::ghost && ! answers.keepsRefusing();

    return schedule.period (now, wants);
}

Engine::FileStamps Engine::occupancyStamps() const
{
    // Every write moves a new file over the old one: a new file, a new
    // modification time.
    FileStamps stamps{};
    const juce::File* files[] = { &registry.ghostFile, &registry.visibleFile };

    for (size_t i = 0; i < stamps.size(); ++i)
    {
        struct stat info
        {
        };

        if (::stat (files[i]->getFullPathName().toRawUTF8(), &info) == 0)
            stamps[i] = { static_cast<juce::int64> (info.st_ino), static_cast<juce::int64> (info.st_mtim.tv_sec),
                          static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    }

    return stamps;
}

void Engine::rest (double now)
{
    // What this tick wrote to the occupancy files is not read back as news.
    ownOccupancyWrites = occupancyStamps();
    watchSharedFolders();

    const auto period = restingPeriod (now);

    if (getTimerInterval() != period)
        startTimer (period);
}

void Engine::startTimedPhase (EngineState newState, double start, double duration)
{
    state = newState;
    activation.leavingForDeactivationEnds();
    transitionStart = start;
    transitionDuration = duration;
    startTimer (busyPeriod);
}

void Engine::startLeaving (double now)
{
    startTimedPhase (EngineState::leaving, now, leaveDelay);
}

void Engine::startHover (double now, juce::Point<int> pointer)
{
    pointerWatch.hoverRestsAt (pointer);
    startTimedPhase (EngineState::hoverPending, now, hoverDelay);
    startTimer (hoverLookPeriod);
}

void Engine::hoverPointerAt (juce::Point<int> pointer, double now)
{
    // The hover delay counts from where the pointer comes to rest.
    if (pointerWatch.hoverMovedTo (pointer))
        transitionStart = now;
}

void Engine::startAnimation (EngineState newState, juce::Rectangle<int> from, juce::Rectangle<int> to, double duration)
{
    transitionFrom = from;
    transitionTo = to;
    startTimedPhase (newState, currentTime(), duration);
}

//==============================================================================
void Engine::start()
{
    const auto displays = currentDisplays();

    persistentState = store.begin();
    const auto hasSavedPlace = persistentState.visible.valid;
    visibleBounds = SettingsStore::recoverToDisplays (persistentState.visible, descriptor.defaultBounds, 32, displays);

    // The first start puts the whole calculator on screen (a saved place is
    // the user's own and only recovered onto the displays).
    if (! hasSavedPlace)
        visibleBounds =
            GhostGeometry::movedInside (visibleBounds, displays.workAreaFor (visibleBounds, fallbackWorkArea()));

    // Nor does it open on a panel.
    visibleBounds = keptOffPanels (visibleBounds);

    // Nor over another copy's window: a second copy started from the same
    // settings opens beside the first, and where the screen is full of
    // windows, those it covers step aside into their ghosts.
    if (const auto place = registry.claimOpeningPlace (visibleBounds, workAreaFor (visibleBounds), settings().pinned))
        visibleBounds = *place;

    persistentState.visible = capturePlacement (visibleBounds, displays);
    alignGhostToVisibleCentre();

    moveWindow (visibleBounds);
    setWindowResizable (true);
    host.presentApplication (settings());

    state = EngineState::visible;

    // A command issued before this copy started is not obeyed.
    globalCommand.ignoreEarlierCommands();

    registry.claimVisible (visibleBounds, settings().pinned);
    startTimer (visiblePeriod);
    store.save (persistentState);

    folderWatch.onChange = [this] (const juce::File& folder, const juce::String& name)
    {
        if (folder == registry.ghostFile.getParentDirectory() &&
            (name == registry.ghostFile.getFileName() || name == registry.visibleFile.getFileName()))
            sharedFileChanged (SharedFile::occupancy);
        else if (folder == store.getFile().getParentDirectory() && name == store.getFile().getFileName())
            sharedFileChanged (SharedFile::settings);
        else if (folder == globalCommand.getFile().getParentDirectory() &&
                 name == globalCommand.getFile().getFileName())
            sharedFileChanged (SharedFile::globalGhost);
    };

    watchSharedFolders();
}

void Engine::watchSharedFolders()
{
    folderWatch.watchFolders ({ registry.ghostFile.getParentDirectory(), store.getFile().getParentDirectory(),
                                globalCommand.getFile().getParentDirectory() });
}

void Engine::shutdown()
{
    if (state == EngineState::stopped)
        return;

    stopTimer();

    if (state == EngineState::ghost)
        persistentState.ghost = capture (host.windowBounds());
    else if (state == EngineState::visible && ! settingsOpen)
        persistentState.visible = capture (host.windowBounds());

    // Every copy quits at once at logout, and each holds a lock for a moment:
    // the final save, the removal of the rows and a global command still
    // owed wait for their locks, up to one bound for all of them.
    const auto wait = UserInterProcessLock::Wait::forAtMost (quitLockWait);
    store.save (persistentState, wait);
    registry.releaseAll (wait);
    globalCommand.settle (wait);

    state = EngineState::stopped;
}

//==============================================================================
void Engine::timerCallback()
{
    runTick();

    // At rest the engine wakes only for its heartbeat, or when something
    // falls due; a ghost looks at the pointer while it moves.
    if (state == EngineState::visible || state == EngineState::ghost)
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
    if (schedule.takeOpenSlotCheck() && state == EngineState::visible && registry.isAskedToStepAside())
        registry.lastVisibleWrite = 0.0;

    if (schedule.isSaveDue (now))
        savePlacementNow();

    if (schedule.takeSettingsCheck (now))
        adoptSharedSettings();

    // Where changes to the global ghost file are reported, the poll is only
    // a safety net.
    const auto changesReported = folderWatch.isWatching (globalCommand.getFile().getParentDirectory());

    if (globalCommand.isPollDue (now, changesReported) &&
        globalCommand.poll (now, [this] { return obeyGlobalGhostCommand(); }))
        return;

    if (activation.isWaitingForSlot())
    {
        if (activation.hasSlotWaitEnded (now))
        {
            activation.stopWaitingForSlot();

            if (state == EngineState::ghost)
                followPointer();
        }
        else if (revealOnActivation())
            return;
    }

    // A minimised window holds no slot and waits to be restored.
    if (activation.isMinimised() && state == EngineState::visible)
        return;

    if (dragging)
    {
        if (state == EngineState::visible)
            registry.heartbeat (coveredBounds(), ownKind());

        return;
    }

    if (schedule.isQuiet (now))
    {
        if (state == EngineState::visible)
            registry.heartbeat (coveredBounds(), ownKind());
        else if (state == EngineState::settling)
            runAnimationStep (now);
        else if (state == EngineState::ghost)
            registry.heartbeat (host.windowBounds(), OccupancyKind::ghost);

        return;
    }

    // Shift matters only while the pointer may start a hover.
    if ((state == EngineState::hoverPending || (state == EngineState::ghost && pointerWatch.isFollowing())) &&
        isShiftHeld())
    {
        applyShiftOverride();
        return;
    }

    switch (state)
    {
        case EngineState::visible:
            tickVisible (now);
            break;

        case EngineState::leaving:
            if (host.pointerIsInsideWindow())
            {
                state = EngineState::visible;
                startTimer (visiblePeriod);
            }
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
            runAnimationStep (now);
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

    registry.heartbeat (coveredBounds(), ownKind());

    if (registry.hasLostVisibleSlot())
    {
        startGhostTransition();
        return;
    }

    if (! settings().pinned && activation.hasPointerBeenIn() && ! host.pointerIsInsideWindow())
        startLeaving (now);
}

void Engine::tickGhost (double now)
{
    takeWindowManagerPlacement (now);

    // The ghost looks for another place only from where the window manager
    // really put it, and not after the window manager kept it from every
    // place it was given (its row is still refreshed).
    if (answers.keepsRefusing())
    {
        registry.heartbeat (host.windowBounds(), OccupancyKind::ghost);
    }
    else if (answers.isAwaiting())
    {
        // A window manager working through a backlog may take longer than
        // the other copies wait for a row: the ghost's row stays alive
        // meanwhile, at the place it was sent to, or another ghost would
        // take that place for a free one.
        registry.heartbeat (ghostTarget, OccupancyKind::ghost);
    }
    else if (schedule.takeOverlapCheck (now) && resolveGhostOverlap())
    {
        return;
    }

    // At rest the ghost does not look at the pointer: the window system
    // tells when it moves (see WindowHost::watchPointerMotion). Where that
    // is a watch for the pointer's raw motion, a pointer moved without any
    // (warped by a program) is still noticed at the heartbeat.
    if (! pointerWatch.isFollowing() && host.pointerReportsCoverWindow())
        return;

    const auto pointer = host.pointerScreenPosition();

    if (! pointerWatch.isFollowing())
    {
        if (pointer == pointerWatch.lastSeen())
            return;

        pointerWatch.follow (pointer, now);
    }

    pointerWatch.look (pointer, now);
    const auto inside = host.pointerIsInsideWindow();

    // Where the window's own pointer reports cover it, a position inside
    // starts a hover only while those reports have the pointer there too:
    // otherwise it may be one the user cannot see (a shell's overview drawn
    // over the ghost).
    if (pointerWatch.hasMoved() && inside && (! host.pointerReportsCoverWindow() || host.pointerReportedOverWindow()) &&
        registry.mayBeginHoverAt (pointer))
    {
        startHover (now, pointer);
        return;
    }

    // The pointer came to rest elsewhere: the window system reports its next
    // motion, and until then nothing looks at it (where it cannot report
    // motion, the ghost keeps looking). A pointer resting on the ghost is
    // still looked at, slowly: the copy that holds the open slot may let it
    // go.
    if (pointerWatch.isResting (now) && ! inside && host.watchPointerMotion())
        pointerWatch.stopFollowing();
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
            startTimer (
                juce::jlimit (1, hoverLookPeriod, (int) std::ceil (transitionStart + transitionDuration - now)));
            return;
        }

        if (registry.claimVisibleFromHover (visibleBounds))
        {
            startVisibleTransition (RevealCause::userPointer);
            return;
        }
    }

    state = EngineState::ghost;
    followPointer();
}

void Engine::runAnimationStep (double now)
{
    const auto t = transitionDuration > 0.0 ? (now - transitionStart) / transitionDuration : 1.0;

    if (state == EngineState::ghosting)
    {
        const auto e = GhostGeometry::ghostingEase (t);
        moveWindow (GhostGeometry::shrinkFrame (transitionFrom, transitionTo, e));
        host.presentTransition (snapshot, static_cast<float> (1.0 - e), 1.0f, settings(), descriptor.ghostLabel);
    }
    else
    {
        const auto s = GhostGeometry::smoothStep (t);
        const auto frame = GhostGeometry::glideFrame (transitionFrom, transitionTo, s);

        // A window grown to its full size shows the calculator at once: the
        // last frames of the curve round to that size already, and the user
        // may be typing on it.
        if (state == EngineState::revealing && frame == transitionTo)
        {
            completeVisibleTransition();
            return;
        }

        const auto frameAlpha = state == EngineState::revealing ? 1.0 - s : 1.0;
        moveWindow (frame);
        host.presentTransition ({}, 0.0f, static_cast<float> (frameAlpha), settings(), descriptor.ghostLabel);
    }

    if (t < 1.0)
        return;

    if (state == EngineState::settling)
        completeGhostTransition();
    else if (state == EngineState::revealing)
        completeVisibleTransition();
    else if (transitionTo == ghostTarget)
        completeGhostTransition();
    else
        scheduleSettling (transitionTo, ghostTarget);
}

//==============================================================================
void Engine::startGhostTransition()
{
    if (dragging || state == EngineState::ghost || state == EngineState::stopped)
        return;

    // Already on the way to the ghost, or the ghost itself waiting for the
    // hover delay: a request changes nothing but ends the hover.
    if (state == EngineState::ghosting || state == EngineState::settling)
        return;

    if (state == EngineState::hoverPending)
    {
        state = EngineState::ghost;
        followPointer();
        return;
    }

    answers.stopAwaiting();
    answers.forgetRefusals();

    // From the full window the current rectangle becomes the saved one. A
    // reveal that is turned back keeps the full rectangle it was growing to,
    // so a half-grown window is never saved as the window's placement.
    const auto fromFullWindow = state == EngineState::visible || state == EngineState::leaving;

    registry.releaseAll();
    host.windowGhosting();
    activation.ghosted();

    stopTimer();
    const auto pointer = host.pointerScreenPositionNow();
    pointerWatch.ghostingStartsAt (pointer);
    pointerWatch.anchorAt (pointer);

    const auto current = host.windowBounds();
    snapshot = host.captureWindowSnapshot();

    if (fromFullWindow && ! settingsOpen)
    {
        visibleBounds = current;
        persistentState.visible = capture (current);
    }

    if (fromFullWindow)
        pointerWatch.leftOpenWindowAt (pointer);

    settingsOpen = paletteOpen = false;

    placeGhost();
    setWindowResizable (false);

    if (animates())
    {
        host.presentTransition (snapshot, 1.0f, 1.0f, settings(), descriptor.ghostLabel);
        const auto from = GhostGeometry::animationStart (current);
        moveWindow (from);
        startAnimation (
            EngineState::ghosting, from,
            GhostGeometry::centredOn (GhostGeometry::centreOf (from), ghostBounds.getWidth(), ghostBounds.getHeight()),
            ghostingDuration);
    }
    else
    {
        moveWindow (ghostTarget);
        completeGhostTransition();
    }
}

void Engine::placeGhost()
{
    ghostBounds = GhostGeometry::ghostOf (visibleBounds, settings().ghostScale, descriptor.minimumGhostSize);
    const auto area = workAreaFor (ghostBounds);
    ghostBounds = CollisionResolver::fitInto (ghostBounds, area);

    const auto reserved = registry.reserveGhost (ghostBounds, area);

    if (! reserved.has_value())
    {
        ghostTarget = ghostBounds;
        return;
    }

    ghostTarget = reserved->bounds;

    if (! reserved->moved)
        return;

    visibleBounds =
        CollisionResolver::fitInto (visibleBounds + (ghostTarget.getPosition() - ghostBounds.getPosition()), area);
    persistentState.visible = capture (visibleBounds);
}

void Engine::scheduleSettling (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    // The glide starts from where the pointer rests now: a ghost gliding under
    // a pointer that does not move stays closed.
    pointerWatch.ghostingStartsAt (host.pointerScreenPositionNow());
    snapshot = {};
    answers.stopAwaiting();
    host.presentTransition ({}, 0.0f, 1.0f, settings(), descriptor.ghostLabel);

    startAnimation (EngineState::settling, from, to, settleDuration);
}

void Engine::completeGhostTransition()
{
    stopTimer();
    snapshot = {};
    moveWindow (ghostTarget);
    awaitWindowManager (ghostTarget);
    host.presentGhost (settings(), descriptor.ghostLabel);

    persistentState.ghost = capture (ghostTarget);
    store.save (persistentState);

    state = EngineState::ghost;
    schedule.checkOverlapAtOnce();
    anchorPointer();
    followPointer();
}

void Engine::startVisibleTransition (RevealCause cause)
{
    if (dragging || state == EngineState::visible || state == EngineState::stopped)
        return;

    host.windowRevealing (cause);
    stopTimer();

    // A window the user activated stays open until the pointer has been in
    // it and left; one the pointer opened leaves as soon as the pointer does.
    activation.opened (cause == RevealCause::activation);
    settingsOpen = paletteOpen = false;
    answers.stopAwaiting();

    const auto from = host.windowBounds();
    auto target = SettingsStore::recoverToDisplays (persistentState.visible, visibleBounds, 32, currentDisplays());

    // A window parked mostly off the screen opens around its ghost, where the
    // pointer is, instead of away from it.
    const auto ghostCentre = GhostGeometry::centreOf (from);

    if (! target.contains (ghostCentre))
        target = GhostGeometry::centredOn (ghostCentre, target.getWidth(), target.getHeight());

    // The whole window opens on the ghost's screen, however near an edge the
    // ghost was put.
    target = GhostGeometry::movedInside (target, workAreaFor (from));

    visibleBounds = target = keptOffPanels (target);

    host.presentTransition ({}, 0.0f, 1.0f, settings(), descriptor.ghostLabel);

    if (animates())
    {
        // The growth shows at once, with the frame the first tick would
        // show: the hover's delay is all the wait there is.
        startAnimation (EngineState::revealing, from, target, revealDuration);
        runAnimationStep (currentTime() + busyPeriod);
    }
    else
    {
        moveWindow (target);
        completeVisibleTransition();
    }
}

void Engine::completeVisibleTransition()
{
    stopTimer();
    moveWindow (visibleBounds);
    setWindowResizable (true);
    host.presentApplication (settings());

    persistentState.visible = capture (visibleBounds);
    state = EngineState::visible;
    store.save (persistentState);
    registry.claimVisible (visibleBounds, settings().pinned);

    if (! settings().pinned && activation.hasPointerBeenIn() && ! host.pointerIsInsideWindow())
        startLeaving (currentTime());
    else
        startTimer (visiblePeriod);
}

//==============================================================================
bool Engine::resolveGhostOverlap()
{
    if (state != EngineState::ghost)
        return false;

    // A window manager still working through the engine's earlier moves
    // reports the places on the way: the ghost is where it was sent last,
    // and asking again from a place on the way would only give the window
    // manager more to work through.
    const auto reported = host.windowBounds();
    const auto current = answers.isOnTheWay (reported, currentTime()) ? ghostTarget : reported;
    const auto result = registry.reflowGhost (current, workAreaFor (current));

    if (! result.moved)
        return false;

    ghostTarget = result.bounds;
    persistentState.ghost = capture (ghostTarget);
    alignVisibleToGhostCentre();

    // Where no place is free the ghost takes the least crowded one without
    // a glide: in a crowd many copies move at once, and a glide asks the
    // window manager for a new place every frame.
    if (animates() && ! result.overlapping)
        scheduleSettling (current, ghostTarget);
    else
        completeGhostTransition();

    return true;
}

void Engine::alignVisibleToGhostCentre()
{
    const auto size = persistentState.visible.valid ? persistentState.visible.bounds : visibleBounds;
    const auto centred = GhostGeometry::centredOn (GhostGeometry::centreOf (persistentState.ghost.bounds),
                                                   size.getWidth(), size.getHeight());

    // Wherever the ghost was put (by the engine, the window manager or the
    // user, at a screen's edge), the window it opens into is kept wholly on
    // the screen, as after a ghost was displaced when it was parked.
    visibleBounds = GhostGeometry::movedInside (centred, workAreaFor (persistentState.ghost.bounds));
    persistentState.visible = capture (visibleBounds);
}

void Engine::alignGhostToVisibleCentre()
{
    persistentState.ghost =
        capture (GhostGeometry::ghostOf (visibleBounds, settings().ghostScale, descriptor.minimumGhostSize));
}

void Engine::windowBoundsChanged()
{
    if (applyingBounds)
        return;

    // The window manager may still be catching up with the engine's own
    // moves: where the window is is taken once it has answered.
    const auto now = currentTime();
    answers.windowReported (now);

    if (answers.isAwaiting())
        return;

    const auto current = host.windowBounds();

    if (answers.isOnTheWay (current, now))
    {
        // A place passed on the way (a frame of a shrink, a growth or a
        // glide) is no place to rest at, even reported after the window
        // manager seemed to have answered (the window put back where it was
        // read while the window manager was behind): once the reports stop,
        // the window is given its own place again (see
        // takeWindowManagerPlacement).
        if (state == EngineState::ghost || state == EngineState::visible)
            if (const auto asked = answers.latestAsked (now))
                awaitWindowManager (*asked);

        return;
    }

    if (restoreAskedSize (current))
        return;

    if (state == EngineState::ghost)
    {
        persistentState.ghost = capture (current);
        ghostTarget = current;
        alignVisibleToGhostCentre();
    }
    else if (state == EngineState::visible && ! settingsOpen)
    {
        visibleBounds = current;
        persistentState.visible = capture (current);
        alignGhostToVisibleCentre();
    }
    else
    {
        return;
    }

    saveSoon();
    wakeWithin (saveDelay);
}

void Engine::displaysChanged()
{
    // The work areas change with the displays.
    workAreaChanged();

    if (dragging || (state != EngineState::visible && state != EngineState::ghost))
        return;

    // Moved onto its display's work area, never shrunk; what is still whole
    // on a display stays where it is.
    const auto current = host.windowBounds();
    const auto target = GhostGeometry::movedInside (current, workAreaFor (current));

    if (target == current)
        return;

    moveWindow (target);
    awaitWindowManager (target);

    if (state == EngineState::ghost)
    {
        ghostTarget = target;
        persistentState.ghost = capture (target);
        alignVisibleToGhostCentre();
        schedule.checkOverlapAtOnce();
    }
    else
    {
        visibleBounds += target.getPosition() - current.getPosition();
        persistentState.visible = capture (visibleBounds);
        alignGhostToVisibleCentre();
        registry.claimVisible (coveredBounds(), settings().pinned);
    }

    saveSoon();
}

void Engine::workAreaChanged()
{
    if (state == EngineState::stopped)
        return;

    // What the window manager was seen to allow may have changed with it.
    answers.workAreaChanged();
    schedule.checkOverlapAtOnce();
    workAreaCheckPending = true;
    wakeWithin (busyPeriod);
}

//==============================================================================
void Engine::pointerEntered (juce::Point<int> screenPosition)
{
    if (dragging)
        return;

    const auto shift = isShiftHeld();

    switch (state)
    {
        case EngineState::settling:
            if (shift)
                return;

            [[fallthrough]];
        case EngineState::ghosting:
            if (host.pointerScreenPosition() != pointerWatch.ghostingStartPoint() && host.pointerIsInsideWindow() &&
                registry.claimVisibleFromHover (visibleBounds))
                startVisibleTransition (RevealCause::userPointer);

            break;

        case EngineState::ghost:
            if (shift)
            {
                applyShiftOverride();
            }
            // The window system reports the pointer entering a window that
            // moved under it, at a position read against where the toolkit
            // believes the window is, which lags behind a busy window manager
            // by seconds: only a pointer that the X server has really seen
            // leave the anchor starts a hover.
            else if (screenPosition != pointerWatch.anchor() &&
                     host.pointerScreenPositionNow() != pointerWatch.anchor())
            {
                pointerWatch.markMoved();
                startHover (currentTime(), screenPosition);
            }

            break;

        case EngineState::hoverPending:
            if (shift)
                applyShiftOverride();
            else
                hoverPointerAt (screenPosition, currentTime());

            break;

        case EngineState::visible:
            activation.pointerCameIn();

            // Every mouse move reports here; restarting a running 250 ms timer
            // each time would starve the tick (and the heartbeat) while the
            // pointer keeps moving.
            if (! isTimerRunning() || getTimerInterval() != visiblePeriod)
                startTimer (visiblePeriod);

            break;

        case EngineState::leaving:
            activation.pointerCameIn();
            stopTimer();
            state = EngineState::visible;
            startTimer (visiblePeriod);
            break;

        case EngineState::revealing:
        case EngineState::stopped:
            break;
    }
}

void Engine::pointerCrossedIn (juce::Point<int> screenPosition)
{
    // Back through a crossing at the very point where it left the open
    // window (the X server kept it there while the compositor had the
    // pointer: an overview, a window switcher), the pointer has come back,
    // moved or not.
    if (state == EngineState::ghost && ! dragging && ! isShiftHeld() &&
        pointerWatch.cameBackWhereItLeft (screenPosition))
    {
        pointerWatch.markMoved();
        startHover (currentTime(), screenPosition);
        return;
    }

    pointerEntered (screenPosition);
}

void Engine::pointerLeft()
{
    if (dragging)
        return;

    if (state == EngineState::visible && activation.hasPointerBeenIn() && ! settings().pinned)
    {
        startLeaving (currentTime());
    }
    else if (state == EngineState::hoverPending)
    {
        state = EngineState::ghost;
        followPointer();
    }
}

//==============================================================================
bool Engine::revealOnActivation()
{
    const auto closed = state == EngineState::ghost || state == EngineState::hoverPending ||
                        state == EngineState::ghosting || state == EngineState::settling;

    if (! closed || dragging)
    {
        activation.stopWaitingForSlot();
        return false;
    }

    if (! registry.claimVisibleFromHover (visibleBounds))
        return false;

    startVisibleTransition (RevealCause::activation);
    return true;
}

void Engine::windowActivated()
{
    // The user asked for a hidden window: when it comes back, it opens.
    activation.activated();

    if (dragging || state == EngineState::stopped || activation.isMinimised() || schedule.isQuiet (currentTime()))
        return;

    switch (state)
    {
        case EngineState::ghost:
        case EngineState::hoverPending:
        case EngineState::ghosting:
        case EngineState::settling:
            // A Shift held keeps ghosts closed, as for the pointer.
            if (isShiftHeld())
                return;

            if (! revealOnActivation())
            {
                activation.waitForSlot (currentTime());

                if (state == EngineState::ghost)
                    startTimer (busyPeriod);
            }

            break;

        case EngineState::leaving:
            state = EngineState::visible;
            activation.activatedWhileLeaving();
            startTimer (visiblePeriod);
            break;

        case EngineState::visible:
        case EngineState::revealing:
        case EngineState::stopped:
            break;
    }
}

void Engine::windowDeactivated()
{
    activation.stopWaitingForSlot();

    if (dragging || activation.isMinimised() || settings().pinned || state != EngineState::visible)
        return;

    if (activation.leavesOnDeactivation (host.pointerIsInsideWindow()))
    {
        startLeaving (currentTime());
        activation.leavesForDeactivation();
    }
}

void Engine::windowReappeared()
{
    if (state == EngineState::ghost || state == EngineState::hoverPending)
    {
        state = EngineState::ghost;
        anchorPointer();
        followPointer();
    }
}

void Engine::windowMinimisedChanged (bool nowMinimised)
{
    if (state == EngineState::stopped || nowMinimised == activation.isMinimised())
        return;

    if (nowMinimised)
    {
        // The window manager takes the keyboard away just before it hides
        // the window (as it shows the desktop): the leave that started then
        // was the hiding, not the user working elsewhere.
        activation.minimisedNow (state == EngineState::leaving);

        if (state == EngineState::leaving)
            state = EngineState::visible;

        if (state == EngineState::visible)
        {
            // Hidden, it holds no open slot: another copy may open meanwhile.
            registry.releaseAll();
            startTimer (visiblePeriod);
        }

        return;
    }

    if (activation.restored() == ActivationRules::Restored::asItWas)
    {
        // The desktop came back: the window comes back as it was.
        if (state == EngineState::visible)
        {
            registry.claimVisible (visibleBounds, settings().pinned);
            startTimer (visiblePeriod);
        }
        else
        {
            windowReappeared();
        }

        return;
    }

    if (state == EngineState::visible)
    {
        // Restored: the calculator is shown and stays until the user works
        // elsewhere, as after an activation.
        activation.opened (true);
        registry.claimVisible (visibleBounds, settings().pinned);
        startTimer (visiblePeriod);
    }
    else
    {
        windowActivated();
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
    if (state == EngineState::ghost || state == EngineState::hoverPending)
        anchorPointer();

    if (state == EngineState::ghost || state == EngineState::stopped)
        return false;

    requestGhost();
    return true;
}

void Engine::globalGhostCommand()
{
    globalCommand.give (currentTime());

    if (globalCommand.isOwed())
        wakeWithin (busyPeriod);

    requestGhost();
}

//==============================================================================
void Engine::requestGhost()
{
    if (state == EngineState::ghost || state == EngineState::stopped)
        return;

    if (state == EngineState::visible && settings().pinned)
    {
        persistentState.settings.pinned = false;
        registry.claimVisible (visibleBounds, false);
        startTimer (visiblePeriod);
        presentCurrentFace();
        store.save (persistentState);
    }

    startGhostTransition();
}

void Engine::desktopAnimationsChanged (bool allowed)
{
    desktopAllowsAnimations = allowed;
}

void Engine::openSettings()
{
    if (state != EngineState::visible)
        return;

    if (! settingsOpen)
    {
        visibleBounds = host.windowBounds();
        persistentState.visible = capture (visibleBounds);
    }

    settingsOpen = true;
    paletteOpen = false;
    answers.stopAwaiting();
    moveWindow (GhostGeometry::settingsPanelFor (visibleBounds, workAreaFor (visibleBounds)));
    host.presentSettings (settings());
    registry.claimVisible (coveredBounds(), settings().pinned);
}

void Engine::openPalette()
{
    if (state != EngineState::visible || ! settingsOpen)
        return;

    paletteOpen = true;
    host.presentPalette (settings());
}

void Engine::closePalette()
{
    if (state != EngineState::visible || ! settingsOpen)
        return;

    paletteOpen = false;
    host.presentSettings (settings());
}

void Engine::closeSettings()
{
    if (state != EngineState::visible || ! settingsOpen)
        return;

    settingsOpen = paletteOpen = false;
    moveWindow (visibleBounds);
    host.presentApplication (settings());

    // The window may anchor the calculator at the panel's right edge (the
    // panel was pushed inside the screen, or moved); what it shows is where
    // the window now is, for the rows, the saved placement and the ghost.
    if (host.windowBounds() != visibleBounds)
    {
        visibleBounds = host.windowBounds();
        persistentState.visible = capture (visibleBounds);
        alignGhostToVisibleCentre();
    }

    registry.claimVisible (coveredBounds(), settings().pinned);
    store.save (persistentState);
}

void Engine::pinChanged (bool pinned)
{
    if (state != EngineState::visible)
        return;

    persistentState.settings.pinned = pinned;
    registry.claimVisible (coveredBounds(), pinned);
    startTimer (visiblePeriod);
    presentCurrentFace();
    store.save (persistentState);
}

void Engine::settingsChanged (Settings newSettings)
{
    persistentState.settings = normalised (newSettings);
    store.save (persistentState);

    if (state == EngineState::ghost)
        host.presentGhost (settings(), descriptor.ghostLabel);
    else if (state == EngineState::visible)
        presentCurrentFace();
}

void Engine::dragStarted()
{
    if (state == EngineState::stopped || dragging)
        return;

    dragging = true;
    schedule.endQuiet();
    answers.userTakesWindow();

    if (state == EngineState::leaving)
        state = EngineState::visible;
    else if (state == EngineState::hoverPending)
        state = EngineState::ghost;

    stopTimer();
}

void Engine::dragEnded()
{
    if (! dragging || state == EngineState::stopped)
        return;

    dragging = false;
    answers.forgetRefusals();
    windowBoundsChanged();
    schedule.keepQuietFrom (currentTime());

    // Where the ghost was dropped is where the pointer rests: it opens only
    // once the pointer moves again, also after gliding off another copy.
    if (state == EngineState::ghost)
        anchorPointer();

    if (state == EngineState::ghost && resolveGhostOverlap())
        return;

    if (schedule.isSavePending())
        savePlacementNow();

    if (state == EngineState::ghost)
    {
        followPointer();
    }
    else
    {
        activation.pointerCameIn();
        startTimer (visiblePeriod);
    }
}

} // namespace VELMOR
