#include "engine/Engine.h"

#include "engine/GhostGeometry.h"
#include "engine/GlobalGhostFile.h"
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
    , globalGhostFile (GlobalGhostFile::defaultFile())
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

    for (const auto& learned : windowManagerAreas)
        if (learned.display == display->totalArea)
            if (const auto allowed = display->userArea.getIntersection (learned.allowed); ! allowed.isEmpty())
                return allowed;

    return display->userArea;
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
    lastOwnMove = currentTime();

    // What the window took: it may anchor or cut the rectangle asked for.
    askedPlaces.add (host.windowBounds(), lastOwnMove);
}

void Engine::awaitWindowManager (juce::Rectangle<int> asked)
{
    awaitedPlacement = asked;
    wakeWithin (busyPeriod);
}

bool Engine::takeWindowManagerPlacement (double now)
{
    if (! awaitedPlacement.has_value())
        return false;

    const auto asked = *awaitedPlacement;
    const auto actual = host.windowBounds();

    // A place the engine itself asked for earlier is one the window manager
    // has not caught up from yet: a busy one works through its requests for
    // seconds, reporting each, and is only taken at its word once it has
    // been silent for the answer limit.
    const auto sinceMove = now - lastOwnMove;
    const auto sinceReport = now - lastWindowReport;
    const auto onTheWay = actual != asked && askedPlaces.isOnTheWay (actual, now);
    const auto quiet = sinceMove >= windowManagerAnswerTime && sinceReport >= windowManagerAnswerTime;

    if (onTheWay ? sinceMove < windowManagerAnswerLimit || sinceReport < windowManagerAnswerLimit
                 : ! quiet && sinceMove < windowManagerAnswerLimit)
        return false;

    awaitedPlacement.reset();

    if (restoreAskedSize (actual))
        return false;

    // A compositing window manager that fell behind may still show a frame
    // drawn while the window had another size: one more, now that it has
    // caught up.
    if (state == EngineState::ghost)
        host.presentGhost (settings(), descriptor.ghostLabel);
    else if (state == EngineState::visible)
        presentCurrentFace();

    if (actual == asked)
    {
        refusedMoves = 0;
        refusedSizes = 0;
        return false;
    }

    // The window manager keeps the window elsewhere (off a panel the engine
    // did not know of, or by a rule of its own): what it allows narrows the
    // area the engine looks for places in from now on.
    ++refusedMoves;
    const auto displays = currentDisplays();

    if (const auto* display = displays.displayFor (asked); display != nullptr && ! onTheWay)
    {
        auto learned = std::find_if (windowManagerAreas.begin(), windowManagerAreas.end(),
                                     [display] (const auto& a) { return a.display == display->totalArea; });

        if (learned == windowManagerAreas.end())
            learned = windowManagerAreas.insert (windowManagerAreas.end(), { display->totalArea, display->userArea });

        learned->allowed = GhostGeometry::allowedAfterMove (learned->allowed, asked, actual);
    }

    if (state == EngineState::ghost)
    {
        ghostTarget = actual;
        persistentState.ghost = capture (actual);
        alignVisibleToGhostCentre();
        registry.lastGhostWrite = 0.0;
        registry.heartbeat (actual, OccupancyKind::ghost);
        lastOverlapCheck = 0.0;
    }
    else if (state == EngineState::visible && ! settingsOpen)
    {
        visibleBounds = actual;
        persistentState.visible = capture (actual);
        alignGhostToVisibleCentre();
        registry.claimVisible (actual, settings().pinned);
    }

    savePending = true;
    savePendingSince = now;
    return true;
}

bool Engine::restoreAskedSize (juce::Rectangle<int> reported)
{
    const auto asked = askedPlaces.latest (currentTime());

    if (state == EngineState::stopped || ! asked.has_value() || (reported.getWidth() == asked->getWidth() && reported.getHeight() == asked->getHeight()))
        return false;

    // The window's size is the engine's own: a report of another (the window
    // read while it was being made, before the window manager had answered)
    // is no place to take, and the window is asked again for the place it
    // should have, a few times at most.
    if (refusedSizes < maximumRefusedMoves)
    {
        ++refusedSizes;
        moveWindow (*asked);
        awaitWindowManager (*asked);
    }

    return true;
}

void Engine::keepWindowOffPanels()
{
    // With the settings panel open, or before the window manager has
    // answered the engine's last move, the check waits.
    if (settingsOpen || awaitedPlacement.has_value())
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
    savePending = true;
    savePendingSince = currentTime();
}

void Engine::setWindowResizable (bool resizable)
{
    // The window re-lays itself out when its resize rules change and reports
    // that as a resize; it is the engine's own change, not the user's.
    const juce::ScopedValueSetter<bool> ownChange (applyingBounds, true);
    host.setWindowResizable (resizable);
}

void Engine::savePlacementNow()
{
    savePending = false;

    if (state == EngineState::visible)
        registry.claimVisible (coveredBounds(), settings().pinned);
    else if (state == EngineState::ghost)
        registry.heartbeat (host.windowBounds(), OccupancyKind::ghost);

    store.save (persistentState);
}

void Engine::adoptSharedSettings (double now)
{
    lastSettingsCheck = now;
    settingsCheckDue = false;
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
    hoverAnchor = host.pointerScreenPositionNow();
    pointerMoved = false;
    followPointer();
}

void Engine::followPointer()
{
    followingPointer = true;
    lastLook = host.pointerScreenPosition();
    lastPointerMotion = currentTime();
    startTimer (ghostPeriod);
}

void Engine::pointerMovedOnScreen()
{
    if (state == EngineState::ghost && ! followingPointer && ! dragging)
        followPointer();
}

void Engine::sharedFileChanged (SharedFile file)
{
    if (state == EngineState::stopped)
        return;

    switch (file)
    {
        case SharedFile::occupancy:
            // Only a ghost keeps its distance from the others; and this
            // copy's own heartbeat is no news.
            if (state != EngineState::ghost || ownOccupancyWrites == occupancyStamps())
                return;

            overlapCheckDue = true;
            break;

        case SharedFile::settings:
            settingsCheckDue = true;
            break;

        case SharedFile::globalGhost:
            globalPollDue = true;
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
    auto due = now + visiblePeriod;

    // A ghost looks at a moving pointer as often as it could have come onto
    // the ghost since the last look, at most every ghostPeriod.
    if (state == EngineState::ghost && followingPointer)
    {
        const auto bounds = host.windowBounds();
        const auto gap = lastLook.getDistanceFrom (bounds.getConstrainedPoint (lastLook));
        const auto resting = now - lastPointerMotion >= pointerRestTime;
        due = now + (resting ? longestLookPeriod
                             : juce::jlimit (ghostPeriod, longestLookPeriod, juce::roundToInt (gap / fastestPointerSpeed)));
    }

    // The window manager catching up with the engine's last move counts as
    // motion too.
    if (awaitedPlacement.has_value() || workAreaCheckPending || globalCommandOwed || activationPendingUntil > 0.0
        || (overlapCheckDue && state == EngineState::ghost && refusedMoves < maximumRefusedMoves) || settingsCheckDue
        || globalPollDue)
        due = now + busyPeriod;

    // A ghost looks for another place at once when asked to (lastOverlapCheck
    // set back), otherwise with the heartbeat.
    if (state == EngineState::ghost && refusedMoves < maximumRefusedMoves && lastOverlapCheck <= 0.0)
        due = now + busyPeriod;

    if (savePending)
        due = std::min (due, savePendingSince + saveDelay);

    if (now < quietUntil)
        due = std::min (due, quietUntil);

    return juce::jlimit (busyPeriod, visiblePeriod, (int) std::ceil (due - now));
}

Engine::FileStamps Engine::occupancyStamps() const
{
    // Every write moves a new file over the old one: a new file, a new
    // modification time.
    FileStamps stamps{};
    const juce::File* files[] = { &registry.ghostFile, &registry.visibleFile };

    for (size_t i = 0; i < stamps.size(); ++i)
    {
        struct stat info{};

        if (::stat (files[i]->getFullPathName().toRawUTF8(), &info) == 0)
            stamps[i] = { static_cast<juce::int64> (info.st_ino), static_cast<juce::int64> (info.st_mtim.tv_sec),
                          static_cast<juce::int64> (info.st_mtim.tv_nsec) };
    }

    return stamps;
}

bool Engine::isDue (double now, double last, double interval)
{
    // A tick may come a moment before the interval is up: it counts, rather
    // than waking again right after.
    return now - last >= interval - busyPeriod;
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
    leavingForDeactivation = false;
    transitionStart = start;
    transitionDuration = duration;
    startTimer (busyPeriod);
}

void Engine::startHover (double now, juce::Point<int> pointer)
{
    hoverRestPoint = pointer;
    startTimedPhase (EngineState::hoverPending, now, hoverDelay);
    startTimer (hoverLookPeriod);
}

void Engine::hoverPointerAt (juce::Point<int> pointer, double now)
{
    // The hover delay counts from where the pointer comes to rest.
    if (pointer == hoverRestPoint)
        return;

    hoverRestPoint = pointer;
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

    persistentState.visible = capturePlacement (visibleBounds, displays);
    alignGhostToVisibleCentre();

    moveWindow (visibleBounds);
    setWindowResizable (true);
    host.presentApplication (settings());

    state = EngineState::visible;
    pointerWasInside = false;

    // A command issued before this copy started is not obeyed.
    lastGlobalCommand = readGlobalGhostCommand();

    registry.claimVisible (visibleBounds, settings().pinned);
    startTimer (visiblePeriod);
    store.save (persistentState);

    folderWatch.onChange = [this] (const juce::File& folder, const juce::String& name)
    {
        if (folder == registry.ghostFile.getParentDirectory()
            && (name == registry.ghostFile.getFileName() || name == registry.visibleFile.getFileName()))
            sharedFileChanged (SharedFile::occupancy);
        else if (folder == store.getFile().getParentDirectory() && name == store.getFile().getFileName())
            sharedFileChanged (SharedFile::settings);
        else if (folder == globalGhostFile.getParentDirectory() && name == globalGhostFile.getFileName())
            sharedFileChanged (SharedFile::globalGhost);
    };

    watchSharedFolders();
}

void Engine::watchSharedFolders()
{
    folderWatch.watchFolders ({ registry.ghostFile.getParentDirectory(), store.getFile().getParentDirectory(),
                                globalGhostFile.getParentDirectory() });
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

    if (globalCommandOwed)
        issueGlobalGhostCommand (wait);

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

    if (globalCommandOwed)
        retryGlobalGhostCommand (now);

    if (savePending && now - savePendingSince >= saveDelay)
        savePlacementNow();

    if (settingsCheckDue || isDue (now, lastSettingsCheck, settingsCheckInterval))
        adoptSharedSettings (now);

    // Where changes to the global ghost file are reported, the poll is only
    // a safety net.
    const auto pollInterval =
        folderWatch.isWatching (globalGhostFile.getParentDirectory()) ? reportedFileCheckInterval : globalPollInterval;

    if ((globalPollDue || isDue (now, lastGlobalPoll, pollInterval)) && pollGlobalGhostCommand (now))
        return;

    if (activationPendingUntil > 0.0)
    {
        if (now >= activationPendingUntil)
        {
            activationPendingUntil = 0.0;

            if (state == EngineState::ghost)
                followPointer();
        }
        else if (revealOnActivation())
            return;
    }

    // A minimised window holds no slot and waits to be restored.
    if (minimised && state == EngineState::visible)
        return;

    if (dragging)
    {
        if (state == EngineState::visible)
            registry.heartbeat (coveredBounds(), ownKind());

        return;
    }

    if (now < quietUntil)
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
    if ((state == EngineState::hoverPending || (state == EngineState::ghost && followingPointer)) && isShiftHeld())
    {
        applyShiftOverride();
        return;
    }

    switch (state)
    {
        case EngineState::visible:
            takeWindowManagerPlacement (now);

            if (workAreaCheckPending)
                keepWindowOffPanels();

            registry.heartbeat (coveredBounds(), ownKind());

            if (registry.hasLostVisibleSlot())
            {
                startGhostTransition();
                return;
            }

            if (! settings().pinned && pointerWasInside && ! host.pointerIsInsideWindow())
                startTimedPhase (EngineState::leaving, now, leaveDelay);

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
        {
            takeWindowManagerPlacement (now);

            // The ghost looks for another place only from where the window
            // manager really put it, and not after the window manager kept
            // it from every place it was given (its row is still refreshed).
            if (refusedMoves >= maximumRefusedMoves)
            {
                registry.heartbeat (host.windowBounds(), OccupancyKind::ghost);
            }
            else if (awaitedPlacement.has_value())
            {
                // A window manager working through a backlog may take
                // longer than the other copies wait for a row: the ghost's
                // row stays alive meanwhile, at the place it was sent to, or
                // another ghost would take that place for a free one.
                registry.heartbeat (ghostTarget, OccupancyKind::ghost);
            }
            else if (overlapCheckDue || isDue (now, lastOverlapCheck, overlapCheckInterval))
            {
                lastOverlapCheck = now;
                overlapCheckDue = false;

                if (resolveGhostOverlap())
                    return;
            }

            // At rest the ghost does not look at the pointer: the window
            // system tells when it moves (see WindowHost::watchPointerMotion).
            // Where that is a watch for the pointer's raw motion, a pointer
            // moved without any (warped by a program) is still noticed at the
            // heartbeat.
            if (! followingPointer)
            {
                if (host.pointerReportsCoverWindow() || host.pointerScreenPosition() == lastLook)
                    break;

                followingPointer = true;
            }

            const auto pointer = host.pointerScreenPosition();

            if (pointer != hoverAnchor)
                pointerMoved = true;

            if (pointer != lastLook)
            {
                lastLook = pointer;
                lastPointerMotion = now;
            }

            const auto inside = host.pointerIsInsideWindow();

            // Where the window's own pointer reports cover it, a position
            // inside starts a hover only while those reports have the pointer
            // there too: otherwise it may be one the user cannot see (a
            // shell's overview drawn over the ghost).
            if (pointerMoved && inside
                && (! host.pointerReportsCoverWindow() || host.pointerReportedOverWindow())
                && registry.mayBeginHoverAt (pointer))
            {
                startHover (now, pointer);
                return;
            }

            // The pointer came to rest elsewhere: the window system reports
            // its next motion, and until then nothing looks at it (where it
            // cannot report motion, the ghost keeps looking). A pointer
            // resting on the ghost is still looked at, slowly: the copy that
            // holds the open slot may let it go.
            if (now - lastPointerMotion >= pointerRestTime && ! inside && host.watchPointerMotion())
                followingPointer = false;

            break;
        }

        case EngineState::hoverPending:
            if (host.pointerIsInsideWindow())
            {
                hoverPointerAt (host.pointerScreenPosition(), now);

                // The growth starts when the hover delay is over, not at the
                // first tick after it.
                if (now - transitionStart < transitionDuration)
                {
                    startTimer (juce::jlimit (1, hoverLookPeriod,
                                              (int) std::ceil (transitionStart + transitionDuration - now)));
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

    awaitedPlacement.reset();
    refusedMoves = 0;

    // From the full window the current rectangle becomes the saved one. A
    // reveal that is turned back keeps the full rectangle it was growing to,
    // so a half-grown window is never saved as the window's placement.
    const auto fromFullWindow = state == EngineState::visible || state == EngineState::leaving;

    registry.releaseAll();
    host.windowGhosting();
    openedByActivation = false;
    activationPendingUntil = 0.0;

    stopTimer();
    ghostStartPointer = host.pointerScreenPositionNow();
    pointerMoved = false;

    const auto current = host.windowBounds();
    snapshot = host.captureWindowSnapshot();

    if (fromFullWindow && ! settingsOpen)
    {
        visibleBounds = current;
        persistentState.visible = capture (current);
    }

    if (fromFullWindow)
        leftOpenWindowAt = ghostStartPointer;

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
    ghostStartPointer = host.pointerScreenPositionNow();
    snapshot = {};
    awaitedPlacement.reset();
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
    lastOverlapCheck = 0.0;
    hoverAnchor = host.pointerScreenPositionNow();
    pointerMoved = false;
    followPointer();
}

void Engine::startVisibleTransition (RevealCause cause)
{
    if (dragging || state == EngineState::visible || state == EngineState::stopped)
        return;

    host.windowRevealing (cause);
    stopTimer();
    activationPendingUntil = 0.0;

    // A window the user activated stays open until the pointer has been in
    // it and left; one the pointer opened leaves as soon as the pointer does.
    openedByActivation = cause == RevealCause::activation;
    pointerWasInside = ! openedByActivation;
    settingsOpen = paletteOpen = false;
    awaitedPlacement.reset();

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

    if (! settings().pinned && pointerWasInside && ! host.pointerIsInsideWindow())
        startTimedPhase (EngineState::leaving, currentTime(), leaveDelay);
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
    const auto current = askedPlaces.isOnTheWay (reported, currentTime()) ? ghostTarget : reported;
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
    lastWindowReport = currentTime();

    if (awaitedPlacement.has_value())
        return;

    const auto current = host.windowBounds();

    if (askedPlaces.isOnTheWay (current, lastWindowReport) || restoreAskedSize (current))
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

    savePending = true;
    savePendingSince = currentTime();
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
        lastOverlapCheck = 0.0;
    }
    else
    {
        visibleBounds += target.getPosition() - current.getPosition();
        persistentState.visible = capture (visibleBounds);
        alignGhostToVisibleCentre();
        registry.claimVisible (coveredBounds(), settings().pinned);
    }

    savePending = true;
    savePendingSince = currentTime();
}

void Engine::workAreaChanged()
{
    if (state == EngineState::stopped)
        return;

    // What the window manager was seen to allow may have changed with it.
    windowManagerAreas.clear();
    refusedMoves = 0;
    lastOverlapCheck = 0.0;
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
            if (host.pointerScreenPosition() != ghostStartPointer && host.pointerIsInsideWindow() &&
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
            else if (screenPosition != hoverAnchor && host.pointerScreenPositionNow() != hoverAnchor)
            {
                pointerMoved = true;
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
            pointerWasInside = true;

            // Every mouse move reports here; restarting a running 250 ms timer
            // each time would starve the tick (and the heartbeat) while the
            // pointer keeps moving.
            if (! isTimerRunning() || getTimerInterval() != visiblePeriod)
                startTimer (visiblePeriod);

            break;

        case EngineState::leaving:
            pointerWasInside = true;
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
    if (state == EngineState::ghost && ! dragging && leftOpenWindowAt == screenPosition && ! isShiftHeld())
    {
        leftOpenWindowAt.reset();
        pointerMoved = true;
        startHover (currentTime(), screenPosition);
        return;
    }

    pointerEntered (screenPosition);
}

void Engine::pointerLeft()
{
    if (dragging)
        return;

    if (state == EngineState::visible && pointerWasInside && ! settings().pinned)
    {
        startTimedPhase (EngineState::leaving, currentTime(), leaveDelay);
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
    const auto closed = state == EngineState::ghost || state == EngineState::hoverPending
                        || state == EngineState::ghosting || state == EngineState::settling;

    if (! closed || dragging)
    {
        activationPendingUntil = 0.0;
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
    if (minimised)
        hiddenForShownDesktop = false;

    if (dragging || state == EngineState::stopped || minimised || currentTime() < quietUntil)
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
                activationPendingUntil = currentTime() + activationWait;

                if (state == EngineState::ghost)
                    startTimer (busyPeriod);
            }

            break;

        case EngineState::leaving:
            state = EngineState::visible;
            openedByActivation = ! pointerWasInside || openedByActivation;
            pointerWasInside = false;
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
    activationPendingUntil = 0.0;

    if (dragging || minimised || settings().pinned || state != EngineState::visible)
        return;

    if ((openedByActivation || pointerWasInside) && ! host.pointerIsInsideWindow())
    {
        const auto leftByTheKeyboardAlone = ! pointerWasInside;
        pointerWasInside = true;
        startTimedPhase (EngineState::leaving, currentTime(), leaveDelay);
        leavingForDeactivation = leftByTheKeyboardAlone;
    }
}

void Engine::windowReappeared()
{
    if (state == EngineState::ghost || state == EngineState::hoverPending)
    {
        state = EngineState::ghost;
        hoverAnchor = host.pointerScreenPositionNow();
        pointerMoved = false;
        followPointer();
    }
}

void Engine::windowMinimisedChanged (bool nowMinimised)
{
    if (state == EngineState::stopped || nowMinimised == minimised)
        return;

    minimised = nowMinimised;

    if (minimised)
    {
        hiddenForShownDesktop = desktopShown;
        activationPendingUntil = 0.0;

        if (state == EngineState::leaving)
        {
            state = EngineState::visible;

            // The window manager takes the keyboard away just before it
            // hides the window (as it shows the desktop): that was the
            // hiding, not the user working elsewhere.
            if (leavingForDeactivation)
                pointerWasInside = false;
        }

        leavingForDeactivation = false;

        if (state == EngineState::visible)
        {
            // Hidden, it holds no open slot: another copy may open meanwhile.
            registry.releaseAll();
            startTimer (visiblePeriod);
        }

        return;
    }

    if (std::exchange (hiddenForShownDesktop, false))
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
        openedByActivation = true;
        pointerWasInside = false;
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
    desktopShown = shown;

    // The window manager may hide the windows just before it says so.
    if (shown && minimised)
        hiddenForShownDesktop = true;
}

//==============================================================================
double Engine::readGlobalGhostCommand() const
{
    return GlobalGhostFile::readStamp (globalGhostFile);
}

bool Engine::pollGlobalGhostCommand (double now)
{
    lastGlobalPoll = now;
    globalPollDue = false;

    const UserInterProcessLock::ScopedLockType scoped (globalGhostLock, UserInterProcessLock::briefly);

    // Busy (the copy that issues the command may still hold it, or every
    // copy reads at once): the next tick reads again.
    if (! scoped.isLocked())
    {
        globalPollDue = true;
        return false;
    }

    const auto issued = readGlobalGhostCommand();

    if (issued <= lastGlobalCommand + newerThanMargin)
        return false;

    lastGlobalCommand = issued;

    if (state == EngineState::ghost || state == EngineState::stopped)
        return false;

    requestGhost();
    return true;
}

void Engine::globalGhostCommand()
{
    // The lock may be busy for a moment (another copy polls or issues): the
    // command is then written by a later tick.
    if (! issueGlobalGhostCommand ({}))
    {
        globalCommandOwed = true;
        wakeWithin (busyPeriod);
        globalCommandGivenAt = currentTime();
    }

    requestGhost();
}

bool Engine::issueGlobalGhostCommand (UserInterProcessLock::Wait wait)
{
    const auto issued = GlobalGhostFile::issue (
        globalGhostFile, globalGhostLock, [this] { return registry.currentTime(); }, wait, lastGlobalCommand);

    if (! issued.locked)
        return false;

    lastGlobalCommand = issued.issuedAt;
    globalCommandOwed = false;
    return true;
}

void Engine::retryGlobalGhostCommand (double now)
{
    if (now - globalCommandGivenAt > globalCommandRetryTime)
        globalCommandOwed = false;
    else
        issueGlobalGhostCommand (UserInterProcessLock::Wait::forAtMost (0.0));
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
    awaitedPlacement.reset();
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
    quietUntil = 0.0;
    awaitedPlacement.reset();
    askedPlaces.clear();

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
    refusedMoves = 0;
    windowBoundsChanged();
    quietUntil = currentTime() + quietPeriodAfterDrag;

    // Where the ghost was dropped is where the pointer rests: it opens only
    // once the pointer moves again, also after gliding off another copy.
    if (state == EngineState::ghost)
    {
        hoverAnchor = host.pointerScreenPositionNow();
        pointerMoved = false;
    }

    if (state == EngineState::ghost && resolveGhostOverlap())
        return;

    if (savePending)
        savePlacementNow();

    if (state == EngineState::ghost)
    {
        followPointer();
    }
    else
    {
        pointerWasInside = true;
        startTimer (visiblePeriod);
    }
}

} // namespace VELMOR
