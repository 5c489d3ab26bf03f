#include "engine/WindowJourneys.h"

#include <utility>

namespace VELMOR
{

WindowJourneys::WindowJourneys (Machine machineToRun, WindowHost& hostToDrive, WindowPlaces& placesToUse,
                                WindowFaces& facesToShow, GhostRegistry& registryToUse, PointerWatch& watch,
                                ActivationRules& rules, RestSchedule& scheduleToUse)
    : machine (std::move (machineToRun))
    , host (hostToDrive)
    , places (placesToUse)
    , faces (facesToShow)
    , registry (registryToUse)
    , pointerWatch (watch)
    , activation (rules)
    , schedule (scheduleToUse)
{
}

void WindowJourneys::shrinkIntoGhost()
{
    places.answers().stopAwaiting();
    places.answers().forgetRefusals();

    // From the full window the current rectangle becomes the saved one. A
    // reveal that is turned back keeps the full rectangle it was growing to,
    // so a half-grown window is never saved as the window's placement.
    const auto state = machine.state();
    const auto fromFullWindow = state == EngineState::visible || state == EngineState::leaving;

    registry.releaseAll();
    host.windowGhosting();
    activation.ghosted();

    const auto pointer = host.pointerScreenPositionNow();
    pointerWatch.ghostingStartsAt (pointer);
    pointerWatch.anchorAt (pointer);

    const auto current = host.windowBounds();
    faces.takeSnapshot();

    if (fromFullWindow && ! faces.isSettingsOpen())
        places.windowAt (current);

    if (fromFullWindow)
        pointerWatch.leftOpenWindowAt (pointer);

    faces.closePanels();

    places.parkGhost ([this] (juce::Rectangle<int> ghost, juce::Rectangle<int> area)
                      { return registry.reserveGhost (ghost, area); });
    places.setWindowResizable (false);

    if (machine.animates())
    {
        faces.beginShrink (current, places.ghost());
        machine.enter (EngineEvent::shrinkStarts);
    }
    else
    {
        places.moveWindow (places.ghostTarget());
        arriveAsGhost();
    }
}

void WindowJourneys::growIntoWindow (RevealCause cause)
{
    host.windowRevealing (cause);

    // A window the user activated stays open until the pointer has been in
    // it and left; one the pointer opened leaves as soon as the pointer does.
    activation.opened (cause == RevealCause::activation);
    faces.closePanels();
    places.answers().stopAwaiting();

    const auto from = host.windowBounds();
    const auto target = places.openFrom (from);

    faces.showFrame();

    if (machine.animates())
    {
        // The growth shows at once, with the frame the first tick would
        // show: the hover's delay is all the wait there is.
        animate (EngineEvent::revealStarts, from, target);
        step (machine.now() + RestSchedule::busyPeriod);
    }
    else
    {
        places.moveWindow (target);
        arriveAsWindow();
    }
}

void WindowJourneys::step (double now)
{
    const auto state = machine.state();
    const auto t = machine.progressAt (now);

    if (faces.drawFrame (state, t))
    {
        arriveAsWindow();
        return;
    }

    if (t < 1.0)
        return;

    const auto shrunk = faces.animationEnd();

    if (state == EngineState::settling || (state == EngineState::ghosting && shrunk == places.ghostTarget()))
        arriveAsGhost();
    else if (state == EngineState::revealing)
        arriveAsWindow();
    else
        glide (shrunk, places.ghostTarget());
}

bool WindowJourneys::moveGhostOffOthers()
{
    if (machine.state() != EngineState::ghost)
        return false;

    const auto current = places.ghostNow();
    const auto result = registry.reflowGhost (current, places.workAreaFor (current));

    if (! result.moved)
        return false;

    places.ghostMovedTo (result.bounds);

    // Where no place is free the ghost takes the least crowded one without
    // a glide: in a crowd many copies move at once, and a glide asks the
    // window manager for a new place every frame.
    if (machine.animates() && ! result.overlapping)
        glide (current, places.ghostTarget());
    else
        arriveAsGhost();

    return true;
}

void WindowJourneys::glide (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    // The glide starts from where the pointer rests now: a ghost gliding under
    // a pointer that does not move stays closed.
    pointerWatch.ghostingStartsAt (host.pointerScreenPositionNow());
    faces.dropSnapshot();
    places.answers().stopAwaiting();
    faces.showFrame();

    animate (EngineEvent::glideStarts, from, to);
}

void WindowJourneys::animate (EngineEvent event, juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    faces.animateBetween (from, to);
    machine.enter (event);
}

void WindowJourneys::arriveAsGhost()
{
    faces.dropSnapshot();
    places.moveWindow (places.ghostTarget());
    places.await (places.ghostTarget());
    faces.showGhost();

    places.saveGhostAt (places.ghostTarget());
    machine.save();

    schedule.checkOverlapAtOnce();
    machine.anchorPointer();
    machine.followPointer (EngineEvent::ghostReached);
}

void WindowJourneys::arriveAsWindow()
{
    places.moveWindow (places.window());
    places.setWindowResizable (true);
    faces.showCalculator();

    places.saveWindowAt (places.window());
    machine.enter (EngineEvent::revealed);
    machine.save();
    registry.claimVisible (places.window(), machine.pinned());

    // The pointer may have left while the window grew.
    if (! machine.pinned() && activation.hasPointerBeenIn() && ! host.pointerIsInsideWindow())
        machine.enter (EngineEvent::pointerLeft);
}

} // namespace VELMOR
