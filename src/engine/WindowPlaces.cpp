#include "engine/WindowPlaces.h"

#include "engine/GhostGeometry.h"
#include "occupancy/CollisionResolver.h"
#include "persistence/SettingsStore.h"

#include <utility>

namespace VELMOR
{

WindowPlaces::WindowPlaces (std::function<DisplayList()> displays, std::function<double()> scale,
                            ApplicationDescriptor::Size minimumSize)
    : displaySource (std::move (displays))
    , ghostScale (std::move (scale))
    , minimumGhostSize (minimumSize)
{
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
