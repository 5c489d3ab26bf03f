#include "engine/WindowPlaces.h"

#include "engine/GhostGeometry.h"
#include "occupancy/CollisionResolver.h"
#include "persistence/SettingsStore.h"

#include <utility>

namespace VELMOR
{

WindowPlaces::WindowPlaces (WindowHost& window, std::function<double()> engineClock,
                            std::function<DisplayList()> displays, std::function<double()> scale,
                            ApplicationDescriptor::Size minimumSize)
    : host (window)
    , clock (std::move (engineClock))
    , displaySource (std::move (displays))
    , ghostScale (std::move (scale))
    , minimumGhostSize (minimumSize)
{
}

void WindowPlaces::moveWindow (juce::Rectangle<int> bounds)
{
    const juce::ScopedValueSetter<bool> ownChange (movingWindow, true);
    host.setWindowBounds (bounds);

    // What the window took: it may anchor or cut the rectangle asked for.
    windowManager.movedTo (host.windowBounds(), clock());
}

void WindowPlaces::setWindowResizable (bool resizable)
{
    const juce::ScopedValueSetter<bool> ownChange (movingWindow, true);
    host.setWindowResizable (resizable);
}

void WindowPlaces::await (juce::Rectangle<int> asked)
{
    windowManager.await (asked);

    if (onAwait != nullptr)
        onAwait();
}

std::optional<juce::Rectangle<int>> WindowPlaces::takeAnswer (Shown shown, double now,
                                                              const std::function<void()>& showAgain)
{
    const auto answer = windowManager.takeAnswer (host.windowBounds(), now);

    if (! answer.has_value() || restoreAskedSize (answer->actual, shown))
        return std::nullopt;

    showAgain();

    if (answer->actual == answer->asked)
    {
        windowManager.accepted();
        return std::nullopt;
    }

    // A place the engine asked for before its last one, reported once the
    // window manager has gone quiet, is where the window was put back (read
    // while the window manager was behind), not where the window manager
    // keeps it: the window is asked again for its place, a few times at most.
    const auto atRest = shown == Shown::ghost || shown == Shown::window || shown == Shown::settingsPanel;

    if (answer->onTheWay && atRest && windowManager.asksAgainAfterPutBack())
    {
        moveWindow (answer->asked);
        await (answer->asked);
        return std::nullopt;
    }

    // The window manager keeps the window elsewhere: the engine takes the
    // place it was given, and looks for places where it allows them.
    const auto present = displays();
    windowManager.refused (*answer, present.displayFor (answer->asked));

    if (shown == Shown::ghost)
        ghostMovedTo (answer->actual);
    else if (shown == Shown::window)
        windowMovedTo (answer->actual);

    return answer->actual;
}

bool WindowPlaces::restoreAskedSize (juce::Rectangle<int> reported, Shown shown)
{
    if (shown == Shown::stopped)
        return false;

    // A report of another size than the engine's own is no place to take:
    // the window is asked again for the place it should have, a few times
    // at most.
    const auto check = windowManager.checkSize (reported, clock());

    if (check.askAgain.has_value())
    {
        moveWindow (*check.askAgain);
        await (*check.askAgain);
    }

    return check.lost;
}

bool WindowPlaces::windowReported (Shown shown)
{
    if (movingWindow)
        return false;

    // The window manager may still be catching up with the engine's own
    // moves: where the window is is taken once it has answered.
    const auto now = clock();
    windowManager.windowReported (now);

    if (windowManager.isAwaiting())
        return false;

    const auto current = host.windowBounds();

    if (windowManager.isOnTheWay (current, now))
    {
        // A place passed on the way (a frame of a shrink, a growth or a
        // glide) is no place to rest at, even reported after the window
        // manager seemed to have answered (the window put back where it was
        // read while the window manager was behind): once the reports stop,
        // the window is given its own place again (see takeAnswer).
        if (shown == Shown::ghost || shown == Shown::window || shown == Shown::settingsPanel)
            if (const auto asked = windowManager.latestAsked (now))
                await (*asked);

        return false;
    }

    if (restoreAskedSize (current, shown))
        return false;

    if (shown == Shown::ghost)
        ghostMovedTo (current);
    else if (shown == Shown::window)
        windowMovedTo (current);
    else
        return false;

    return true;
}

bool WindowPlaces::bringOntoDisplays (Shown shown)
{
    // Moved onto its display's work area, never shrunk; what is still whole
    // on a display stays where it is.
    const auto current = host.windowBounds();
    const auto target = GhostGeometry::movedInside (current, workAreaFor (current));

    if (target == current)
        return false;

    moveWindow (target);
    await (target);

    if (shown == Shown::ghost)
        ghostMovedTo (target);
    else
        windowMovedTo (windowBounds + (target.getPosition() - current.getPosition()));

    return true;
}

std::optional<juce::Rectangle<int>> WindowPlaces::moveWindowOffPanels()
{
    const auto current = host.windowBounds();
    const auto target = keptOffPanels (current);

    if (target == current)
        return std::nullopt;

    moveWindow (target);
    windowMovedTo (target);
    await (target);
    return target;
}

juce::Rectangle<int> WindowPlaces::ghostNow() const
{
    // A window manager still working through the engine's earlier moves
    // reports the places on the way: the ghost is where it was sent last,
    // and asking again from a place on the way would only give the window
    // manager more to work through.
    const auto reported = host.windowBounds();
    return windowManager.isOnTheWay (reported, clock()) ? parkedGhost : reported;
}

DisplayList WindowPlaces::displays() const
{
    return displaySource();
}

juce::Rectangle<int> WindowPlaces::workAreaFor (juce::Rectangle<int> area) const
{
    const auto present = displays();
    const auto* display = present.displayFor (area);

    if (display == nullptr)
        return fallbackWorkArea();

    return windowManager.allowedArea (*display);
}

juce::Rectangle<int> WindowPlaces::keptOffPanels (juce::Rectangle<int> bounds) const
{
    const auto present = displays();

    if (const auto* display = present.displayFor (bounds))
        return GhostGeometry::keptOffPanels (bounds, display->totalArea, workAreaFor (bounds));

    return bounds;
}

SavedPlacement WindowPlaces::capture (juce::Rectangle<int> bounds) const
{
    return capturePlacement (bounds, displays());
}

juce::Rectangle<int> WindowPlaces::startingPlace (const PersistentState& saved,
                                                  juce::Rectangle<int> defaultBounds) const
{
    const auto present = displays();
    auto place = SettingsStore::recoverToDisplays (saved.visible, defaultBounds, 32, present);

    // The first start puts the whole calculator on screen (a saved place is
    // the user's own and only recovered onto the displays).
    if (! saved.visible.valid)
        place = GhostGeometry::movedInside (place, present.workAreaFor (place, fallbackWorkArea()));

    // Nor does it open on a panel.
    return keptOffPanels (place);
}

void WindowPlaces::restore (const PersistentState& saved)
{
    savedWindowPlace = saved.visible;
    savedGhostPlace = saved.ghost;
}

void WindowPlaces::windowAt (juce::Rectangle<int> bounds)
{
    windowBounds = bounds;
    savedWindowPlace = capture (bounds);
}

void WindowPlaces::windowMovedTo (juce::Rectangle<int> bounds)
{
    windowAt (bounds);
    alignGhostToWindow();
}

void WindowPlaces::ghostMovedTo (juce::Rectangle<int> bounds)
{
    parkedGhost = bounds;
    savedGhostPlace = capture (bounds);
    alignWindowToGhost();
}

void WindowPlaces::parkGhost (const Reserve& reserve)
{
    ghostBounds = GhostGeometry::ghostOf (windowBounds, ghostScale(), minimumGhostSize);
    const auto area = workAreaFor (ghostBounds);
    ghostBounds = CollisionResolver::fitInto (ghostBounds, area);

    const auto reserved = reserve (ghostBounds, area);

    if (! reserved.has_value())
    {
        parkedGhost = ghostBounds;
        return;
    }

    parkedGhost = reserved->bounds;

    if (! reserved->moved)
        return;

    windowAt (
        CollisionResolver::fitInto (windowBounds + (parkedGhost.getPosition() - ghostBounds.getPosition()), area));
}

juce::Rectangle<int> WindowPlaces::openFrom (juce::Rectangle<int> ghost)
{
    auto target = SettingsStore::recoverToDisplays (savedWindowPlace, windowBounds, 32, displays());

    // A window parked mostly off the screen opens around its ghost, where the
    // pointer is, instead of away from it.
    const auto ghostCentre = GhostGeometry::centreOf (ghost);

    if (! target.contains (ghostCentre))
        target = GhostGeometry::centredOn (ghostCentre, target.getWidth(), target.getHeight());

    // The whole window opens on the ghost's screen, however near an edge the
    // ghost was put.
    target = GhostGeometry::movedInside (target, workAreaFor (ghost));

    windowBounds = keptOffPanels (target);
    return windowBounds;
}

void WindowPlaces::alignWindowToGhost()
{
    const auto size = savedWindowPlace.valid ? savedWindowPlace.bounds : windowBounds;
    const auto centred =
        GhostGeometry::centredOn (GhostGeometry::centreOf (savedGhostPlace.bounds), size.getWidth(), size.getHeight());

    // Wherever the ghost was put (by the engine, the window manager or the
    // user, at a screen's edge), the window it opens into is kept wholly on
    // the screen, as after a ghost was displaced when it was parked.
    windowAt (GhostGeometry::movedInside (centred, workAreaFor (savedGhostPlace.bounds)));
}

void WindowPlaces::alignGhostToWindow()
{
    savedGhostPlace = capture (GhostGeometry::ghostOf (windowBounds, ghostScale(), minimumGhostSize));
}

} // namespace VELMOR
